/*
 * Turns each operation the windows need into one request to the document service, and the answer
 * into a plain result. newClient() builds a fresh client from the global state, so a new token
 * counts from the next call on; GuardarSessao() is the one place here that writes that state. The
 * generic queries are SQL fragments filled with ids, packed by genericParams() and read through
 * GetAPI(). Where a read fails, callers get a substitute such as a closed table, "[]" or an empty
 * optional.
 */
#include "ServiceGED.h"

#include "GV.h"
#include "Log.h"
#include "LoginAnswer.h"
#include "UrlEncoding.h"

#include <exception>

namespace {

// The three fragments go to the service as they stand; it runs them on its own database. The
// entity begins with a blank.
const char* const kEntity
    = R"( ged_doc_ctrl_usr ctrl left outer join ged_documentos doc on doc.doc_id = ctrl.doc_id left outer join ged_categorias cat on cat.cat_id = doc.cat_id left outer join ged_categorias catPai on catPai.cat_id = cat.cat_id_pai left outer join ged_imagens img on img.doc_id = doc.doc_id left outer join ged_empresas_usr eu on eu.id_empresa = ctrl.id_empresa and eu.usuario = ctrl.usuario left outer join ged_usuarios_cat uc on uc.id_empresa = ctrl.id_empresa and uc.usuario = ctrl.usuario and uc.cat_id = doc.cat_id left outer join get_regra_usuario(eu.id_regra_cad) ru on 1=1 left outer join get_regra_usuario(coalesce(uc.id_regra_cad,0)) ruc on 1=1)";

// A category rule (ruc) whose id is above 0 supplies the print limit and the permissions;
// otherwise the user's own rule (ru) does.
const char* const kFields
    = R"(distinct ctrl.id_doc_ctrl_usr, ctrl.doc_id, ctrl.qtde_acesso, ctrl.qtde_impressao, cat.cat_id_pai,catPai.cat_descricao as cat_descricao_pai,cat.cat_id,cat.cat_descricao,doc.doc_data,doc.assunto,doc.usuario,img.img_id,img.img_tipo,img.diretorio_arquivo,img.nome_arquivo,img.salvo_em_disco,img.zip,iif(coalesce(uc.id_regra_cad,0)>0,ruc.qtde_impressao,ru.qtde_impressao) as qtde_imp_permitida,iif(coalesce(uc.id_regra_cad,0)>0,ruc.permite_visualizar,ru.permite_visualizar) as permite_visualizar,iif(coalesce(uc.id_regra_cad,0)>0,ruc.permite_sel_printer,ru.permite_sel_printer) as permite_sel_printer)";

// %1 is the company and %2 the user. A row stays while its print count is under the limit of
// either rule, and a limit of 0 means no limit: after 2 prints, a limit of 3 or 0 passes and a
// limit of 2 does not. Where one rule's limit is null its comparisons are not true, so the other
// rule decides.
const char* const kWhere
    = R"((ctrl.id_empresa = %1) and (ctrl.usuario = %2) and (((ctrl.qtde_impressao < ru.qtde_impressao) or (ru.qtde_impressao=0)) or ((ctrl.qtde_impressao < ruc.qtde_impressao) or (ruc.qtde_impressao=0))))";

const char* const kQtdeEntity = " ged_doc_ctrl_usr ctrl";
const char* const kQtdeFields = "ctrl.qtde_impressao";
const char* const kQtdeWhere
    = "(ctrl.id_empresa = %1) and (ctrl.usuario = %2) and (ctrl.id_doc_ctrl_usr = %3)";

// The three texts go in with a single arg() call, so a "%2" inside one of them would not be taken
// for a place to fill. Nothing is escaped here: a fragment holding "&" would start a new query
// item.
QString genericParams(const QString& entity, const QString& fields, const QString& where)
{
    return QStringLiteral("?entity=%1 &fields=%2 &where=%3").arg(entity, fields, where);
}

// A request client with the global state's address and tokens as they are now.
std::unique_ptr<TConsumoAPI> newClient(tpDados ATipoConsulta, const QString& AParams)
{
    auto client = std::make_unique<TConsumoAPI>();
    client->setBaseURL(gv().BaseURL());
    client->setTokenCompany(gv().TokenCompany());
    client->setTokenAuth(gv().TokenAuth());
    client->setTipoConsulta(ATipoConsulta);
    client->setParams(AParams);
    return client;
}

} // namespace

TLoginResult TServiceGED::Login(const QString& AUsuario, const QString& ASenha)
{
    auto client = newClient(tGedLogin, QString());
    // newClient() has put in the token of an earlier session, if there was one; a sign-in goes out
    // without it.
    client->setTokenAuth(QString());
    // Starts as Recusado, which is what a failed request returns just below.
    TLoginResult result;
    if (!client->Login(AUsuario, ASenha))
        return result;

    TLoginAnswerReading reading = ReadLoginAnswer(client->ResponseString());
    switch (reading.kind) {
    case TLoginAnswerReading::NotAnObject:
    case TLoginAnswerReading::NoToken:
        result.login = TLogin::NaoELogin;
        break;
    case TLoginAnswerReading::TooDeep:
        result.login = TLogin::Ilegivel;
        break;
    case TLoginAnswerReading::Incomplete:
        result.login = TLogin::Incompleto;
        break;
    case TLoginAnswerReading::Complete:
        result.login = TLogin::Entrou;
        result.answer = std::move(reading.answer);
        break;
    }
    return result;
}

// Expects a complete answer, as each field overwrites that of the previous user. Clients built
// after this carry the new token; one already built keeps the token it was given.
void TServiceGED::GuardarSessao(const TLoginAnswer& answer)
{
    gv().setTokenAuth(answer.token);
    TUser& user = gv().User();
    user.setId(answer.id);
    user.setName(answer.name);
    user.setEmail(answer.email);
    user.setAvatar_url(answer.avatar_url);
    user.setAdm(answer.adm);
}

std::unique_ptr<TFDMemTable> TServiceGED::GetAPI(tpDados ATipoConsulta, const QString& AParams)
{
    auto client = newClient(ATipoConsulta, AParams);
    if (client->Get())
        return client->FDMemTable();
    // A closed table and not null: GetQtdeImpressao() asks Active() without testing the pointer.
    return std::make_unique<TFDMemTable>();
}

QString TServiceGED::GetAPIResultString(tpDados ATipoConsulta, const QString& AParams)
{
    auto client = newClient(ATipoConsulta, AParams);
    if (client->Get())
        return client->ResponseString();
    // An empty JSON array still parses as a list. The caller cannot tell this from a service that
    // really answered "[]".
    return QStringLiteral("[]");
}

std::unique_ptr<QBuffer> TServiceGED::GetAPIResultStream(
    tpDados ATipoConsulta, const QString& AParams, const TransferProgress& AProgress)
{
    // The client ends with this statement, while the buffer passes to the caller and outlives it.
    return newClient(ATipoConsulta, AParams)->GetStream(AProgress);
}

// The Post, Put and Delete wrappers from here on add no handling of their own: what the client's
// method returns or throws reaches the caller unchanged, unlike GetAPI() and GetAPIResultString(),
// which replace a failed Get.
int TServiceGED::PostAPI(tpDados ATipoConsulta, const QString& AParams, const TFDMemTable& ADataSet)
{
    return newClient(ATipoConsulta, AParams)->Post(ADataSet);
}

int TServiceGED::PostAPI(tpDados ATipoConsulta, const QString& AParams, const QString& AJSONString)
{
    return newClient(ATipoConsulta, AParams)->Post(AJSONString);
}

QString TServiceGED::PostAPIResultString(
    tpDados ATipoConsulta, const QString& AParams, const QString& AJSONString)
{
    return newClient(ATipoConsulta, AParams)->PostResultString(AJSONString);
}

bool TServiceGED::PutAPI(tpDados ATipoConsulta, const QString& AParams, const TFDMemTable& ADataSet)
{
    return newClient(ATipoConsulta, AParams)->Put(ADataSet);
}

bool TServiceGED::PutAPI(tpDados ATipoConsulta, const QString& AParams, const QString& AJOSONString)
{
    return newClient(ATipoConsulta, AParams)->Put(AJOSONString);
}

QString TServiceGED::PutAPIResultString(
    tpDados ATipoConsulta, const QString& AParams, const QString& AJOSONString)
{
    return newClient(ATipoConsulta, AParams)->PutResultString(AJOSONString);
}

QString TServiceGED::DeleteAPI(tpDados ATipoConsulta, const QString& AParams, const QString& AJOSONString)
{
    return newClient(ATipoConsulta, AParams)->Delete(AJOSONString);
}

// Company 3 and user 17 give a condition that begins "(ctrl.id_empresa = 3) and (ctrl.usuario =
// 17)". The values are integers, so the first arg() cannot bring in a "%" that the second would
// fill.
QString TServiceGED::DocumentosPendentesParams(int AID_Empresa, int AUsuario)
{
    const QString where = QString::fromLatin1(kWhere).arg(AID_Empresa).arg(AUsuario);
    return genericParams(QString::fromLatin1(kEntity), QString::fromLatin1(kFields), where);
}

QString TServiceGED::QtdeImpressaoParams(int AID_Empresa, int AUsuario, int AId_doc_ctrl_usr)
{
    const QString where
        = QString::fromLatin1(kQtdeWhere).arg(AID_Empresa).arg(AUsuario).arg(AId_doc_ctrl_usr);
    return genericParams(QString::fromLatin1(kQtdeEntity), QString::fromLatin1(kQtdeFields), where);
}

std::unique_ptr<TFDMemTable> TServiceGED::GetDocumentosPendentesImpressao(int AID_Empresa, int AUsuario)
{
    try {
        // GetAPI() lets conversion errors through, so they are caught here; null then stays
        // distinct from the closed table of a failed request.
        return GetAPI(tGedGenerico, DocumentosPendentesParams(AID_Empresa, AUsuario));
    } catch (const std::exception& error) {
        // An answer that cannot be a table (or no memory for it) shows as no list at all.
        qCWarning(lcService).noquote() << "the list of pending documents could not be read:"
                                       << QString::fromUtf8(error.what()).left(200);
        return nullptr;
    }
}

std::unique_ptr<QIODevice> TServiceGED::GetArquivoFromFileName(
    const QString& ANomeArquivo, const TransferProgress& AProgress)
{
    // The name "a&b 50%.pdf" goes in as "a%26b 50%25.pdf"; the blank is not escaped at this step.
    // The escaped name must be the last thing filled in, since a further arg() would read its
    // "%26" as a place to fill.
    return newClient(tgedDownLoad, QStringLiteral("?nomearquivo=%1").arg(escapeQueryValue(ANomeArquivo)))
        ->GetFile(AProgress);
}

// Sends the same request as RegistrarImpressao(): the id travels in the query and the body is an
// empty JSON object.
void TServiceGED::PostAdicionaImpressaoDocumento(int AId_doc_ctrl_usr)
{
    PostAPI(
        tGedAdionaImpressaoDocumento, QStringLiteral("?id=%1").arg(AId_doc_ctrl_usr), QStringLiteral("{}"));
}

TRegistroImpressao TServiceGED::RegistrarImpressao(int AId_doc_ctrl_usr, TRespostaServico* AResposta)
{
    auto client = newClient(tGedAdionaImpressaoDocumento, QStringLiteral("?id=%1").arg(AId_doc_ctrl_usr));
    client->Post(QStringLiteral("{}"));
    // Asked before the status, which means something only when an answer came. After NotSent the
    // registration can be repeated without counting a print twice; after NoAnswer that is not
    // certain.
    switch (client->LastTransportFailure()) {
    case TransportFailure::NotSent:
        return TRegistroImpressao::NaoEnviada;
    case TransportFailure::NoAnswer:
        return TRegistroImpressao::SemResposta;
    case TransportFailure::None:
        break;
    }
    const int status = client->LastStatus();
    if (status == 200 || status == 201) {
        qCDebug(lcService) << "print of record" << AId_doc_ctrl_usr << "registered";
        return TRegistroImpressao::Registrada;
    }
    // Taken for later (202) or any other success that is no count: whether the print was counted
    // is learnt from the service's count, as after an answer that never came.
    if (status >= 200 && status < 300) {
        qCWarning(lcService) << "print of record" << AId_doc_ctrl_usr << "answered status" << status
                             << "without being counted; the count is checked at the next round";
        return TRegistroImpressao::SemResposta;
    }
    // Filled only for the two outcomes below; on the earlier returns the caller's struct keeps
    // what it held.
    if (AResposta)
        *AResposta = { status, client->ResponseString().left(200) };
    // 503 gives ErroServidor and 404 Recusada; a 3xx status that gets this far is Recusada too.
    return status >= 500 ? TRegistroImpressao::ErroServidor : TRegistroImpressao::Recusada;
}

std::optional<int> TServiceGED::GetQtdeImpressao(int AID_Empresa, int AUsuario, int AId_doc_ctrl_usr)
{
    try {
        auto table = GetAPI(tGedGenerico, QtdeImpressaoParams(AID_Empresa, AUsuario, AId_doc_ctrl_usr));
        // A failed request leaves the table closed and an unknown record gives no row. Both are
        // reported as not known, because a 0 would say that the document was never printed.
        if (!table->Active() || table->RecordCount() != 1)
            return std::nullopt;
        table->First();
        return table->FieldByName(QStringLiteral("qtde_impressao")).AsInteger();
    } catch (const std::exception& error) {
        // An answer that is no table, or a count that is no number: not known.
        qCWarning(lcService).noquote() << "the print count of record" << AId_doc_ctrl_usr
                                       << "could not be read:" << QString::fromUtf8(error.what()).left(200);
        return std::nullopt;
    }
}
