#pragma once

#include "ConsumoAPI.h"
#include "FDMemTable.h"
#include "LoginAnswer.h"

#include <QBuffer>
#include <QString>
#include <memory>
#include <optional>

// How one print registration ended. Only Registrada says the service counted it; SemResposta
// (sent, no answer) says it may have.
enum class TRegistroImpressao {
    Registrada, // answered 200 or 201
    NaoEnviada, // nothing reached the service
    Recusada, // answered with another status below 500
    ErroServidor, // answered 500 or above
    SemResposta, // sent, and no answer came (time-out, dropped connection), or another 2xx
};

// The service's answer to a registration it did not count: the status and the start of its text.
struct TRespostaServico {
    int status = 0;
    QString texto; // at most 200 characters
};

// How a sign-in ended.
enum class TLogin {
    Entrou, // a complete answer: its token and user are in TLoginResult::answer
    Recusado, // no status-200 answer: refused credentials, no service, a server error
    NaoELogin, // answered 200 with no sign-in answer (not JSON, no object, no token): a
               // network login page or a proxy answered in the service's place
    Incompleto, // a token without the user or one of the user's keys
    Ilegivel, // nested deeper than kMaxJsonDepth: not read
};

// A sign-in's answer, to be applied on the GUI thread (GuardarSessao) when it is still wanted.
struct TLoginResult {
    TLogin login = TLogin::Recusado;
    TLoginAnswer answer; // filled when Entrou
};

// The operations the windows call. Each runs one request through its own TConsumoAPI with the
// address and tokens the global state holds at that moment; nothing is kept between calls.
// Threads: any (a call's worker); the global state is only read, and not written meanwhile.
class TServiceGED {
public:
    TServiceGED() = delete;

    // Signs in with the user's e-mail and password (no bearer token goes out). Any thread: the
    // global state is not touched.
    static TLoginResult Login(const QString& AUsuario, const QString& ASenha);
    // Puts a sign-in's token and user into the global state. GUI thread.
    static void GuardarSessao(const TLoginAnswer& answer);

    // The converted answer on status 200, else a new closed table; conversion errors reach the caller.
    static std::unique_ptr<TFDMemTable> GetAPI(tpDados ATipoConsulta, const QString& AParams);
    // The answer text on status 200, else "[]".
    static QString GetAPIResultString(tpDados ATipoConsulta, const QString& AParams);
    // As TConsumoAPI::GetStream: bytes on 200, none on another status, empty when the request failed.
    static std::unique_ptr<QBuffer> GetAPIResultStream(
        tpDados ATipoConsulta, const QString& AParams, const TransferProgress& AProgress = {});
    static int PostAPI(tpDados ATipoConsulta, const QString& AParams, const TFDMemTable& ADataSet);
    static int PostAPI(tpDados ATipoConsulta, const QString& AParams, const QString& AJSONString);
    static QString PostAPIResultString(
        tpDados ATipoConsulta, const QString& AParams, const QString& AJSONString);
    static bool PutAPI(tpDados ATipoConsulta, const QString& AParams, const TFDMemTable& ADataSet);
    static bool PutAPI(tpDados ATipoConsulta, const QString& AParams, const QString& AJOSONString);
    static QString PutAPIResultString(
        tpDados ATipoConsulta, const QString& AParams, const QString& AJOSONString);
    static QString DeleteAPI(tpDados ATipoConsulta, const QString& AParams, const QString& AJOSONString);

    // The pending documents of a company's user: an open table with rows, a closed empty table
    // when the request failed or nothing is pending, none when the answer cannot be converted.
    static std::unique_ptr<TFDMemTable> GetDocumentosPendentesImpressao(int AID_Empresa, int AUsuario);
    // The stored file's bytes, none, or an empty stream (as GetAPIResultStream). "%", "#", "&" and
    // "+" in the name go escaped, so that the service reads back the name as it is stored.
    // AProgress, when given, hears of the bytes as they arrive. The bytes are in a private
    // temporary file (TConsumoAPI::GetFile), gone once the stream is released.
    static std::unique_ptr<QIODevice> GetArquivoFromFileName(
        const QString& ANomeArquivo, const TransferProgress& AProgress = {});
    // Registers one print; the outcome is not reported.
    static void PostAdicionaImpressaoDocumento(int AId_doc_ctrl_usr);
    // Registers one print, as PostAdicionaImpressaoDocumento, and answers how it went. AResposta,
    // when given, receives the answer of a status that was not counted.
    static TRegistroImpressao RegistrarImpressao(int AId_doc_ctrl_usr, TRespostaServico* AResposta = nullptr);
    // The control record's print count as the service has it now, read with the generic query;
    // none when it cannot be read.
    static std::optional<int> GetQtdeImpressao(int AID_Empresa, int AUsuario, int AId_doc_ctrl_usr);

    // The parameter text of the pending-documents query.
    static QString DocumentosPendentesParams(int AID_Empresa, int AUsuario);
    // The parameter text of the print-count query of one control record.
    static QString QtdeImpressaoParams(int AID_Empresa, int AUsuario, int AId_doc_ctrl_usr);
};
