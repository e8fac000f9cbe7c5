/*
 * Holds the prints that wait for the service's confirmation in one JSON file. Reads and edits
 * alike pass through Alterar, which takes the lock, reads and checks the file, adds the entries
 * held only in memory, lets the caller edit the list and replaces the file when asked to. A file
 * that fails the checks is renamed and the journal goes on empty; when the rename fails too, the
 * object neither reads nor writes that file again. Messages for the user pile up until TakeMessage
 * hands them over.
 */
#include "JournalFile.h"

#include "FileLock.h"
#include "FileStore.h"
#include "GV.h"
#include "Log.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct StateName {
    TRegistroImpressao state;
    const char* name;
};

// A registration that was answered 200 or 201 leaves the journal, so Registrada has no name here.
const StateName kStateNames[] = {
    { TRegistroImpressao::NaoEnviada, "nao_enviada" },
    { TRegistroImpressao::Recusada, "recusada" },
    { TRegistroImpressao::ErroServidor, "erro_servidor" },
    { TRegistroImpressao::SemResposta, "sem_resposta" },
};

// Registrada, having no name, would come out as "sem_resposta". That is the cautious reading,
// since such an entry has its count checked before it is sent again.
QString stateName(TRegistroImpressao state)
{
    for (const StateName& s : kStateNames) {
        if (s.state == state)
            return QString::fromLatin1(s.name);
    }
    return QString::fromLatin1("sem_resposta");
}

// A name that is not in the table gives no state, which makes FromJson reject the entry and
// lerArquivo set the whole file aside.
std::optional<TRegistroImpressao> stateFromName(const QString& name)
{
    for (const StateName& s : kStateNames) {
        if (name == QLatin1String(s.name))
            return s.state;
    }
    return std::nullopt;
}

// JSON numbers arrive as doubles, so the range is tested before the cast, which would be undefined
// outside int. 12 passes; 12.5, 3000000000 and the text "12" give nothing.
std::optional<int> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(d);
}

// Entries of earlier versions have no id: one is made from what they hold, the same each time
// they are read, so that an entry taken over twice is still one print.
QString idFromContent(const QJsonObject& o)
{
    // The attempt's state is left out of the key because it changes between reads. A line break
    // closes each field's JSON. FromJson has checked these fields before it asks for an id, and
    // entryToJson then stores the id, so later reads no longer depend on this digest.
    QByteArray key;
    for (const char* field :
        { "base_url", "id_empresa", "usuario", "id_doc_ctrl_usr", "qtde_impressao", "impressa_em" })
        key += QJsonDocument(QJsonArray { o.value(QLatin1String(field)) }).toJson(QJsonDocument::Compact)
            + '\n';
    // A UUID takes 16 bytes, so the first half of the 32-byte digest is used.
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    return QUuid::fromRfc4122(digest.left(16)).toString(QUuid::WithoutBraces);
}

} // namespace

// The print's printer, pages and copies, and what is known of its attempts, are not required:
// earlier versions did not write them.
std::optional<TImpressaoPendente> TJournalFile::FromJson(const QJsonObject& o)
{
    const auto idEmpresa = wholeNumber(o.value(QLatin1String("id_empresa")));
    const auto usuario = wholeNumber(o.value(QLatin1String("usuario")));
    const auto id = wholeNumber(o.value(QLatin1String("id_doc_ctrl_usr")));
    const auto qtde = wholeNumber(o.value(QLatin1String("qtde_impressao")));
    const auto state = stateFromName(o.value(QLatin1String("ultima_tentativa")).toString());
    const QJsonValue baseUrl = o.value(QLatin1String("base_url"));
    const QDateTime em
        = QDateTime::fromString(o.value(QLatin1String("impressa_em")).toString(), Qt::ISODateWithMs);
    const QJsonValue printId = o.value(QLatin1String("id"));
    // An absent id is accepted, as one can be made from the content, but an id that is empty or
    // not text rejects the entry.
    if (!idEmpresa || !usuario || !id || !qtde || !state || !baseUrl.isString() || !em.isValid()
        || !(printId.isUndefined() || (printId.isString() && !printId.toString().isEmpty())))
        return std::nullopt;
    TImpressaoPendente entry;
    entry.dono = { baseUrl.toString(), *idEmpresa, *usuario };
    entry.idDocCtrlUsr = *id;
    entry.qtdeImpressao = *qtde;
    entry.impressao.id = printId.isString() ? printId.toString() : idFromContent(o);
    entry.impressao.feitaEm = em;
    entry.impressao.impressora = o.value(QLatin1String("impressora")).toString();
    entry.impressao.paginas = o.value(QLatin1String("paginas")).toString();
    // A number of copies that is missing or not whole counts as one copy.
    entry.impressao.copias = wholeNumber(o.value(QLatin1String("copias"))).value_or(1);
    entry.ultimaTentativa = *state;
    // An entry of an earlier version that was sent has been tried at least once.
    entry.tentativas = wholeNumber(o.value(QLatin1String("tentativas")))
                           .value_or(*state == TRegistroImpressao::NaoEnviada ? 0 : 1);
    // Status 0 stands for no answer yet; entryToJson relies on it to leave both answer fields out.
    entry.ultimaResposta.status = wholeNumber(o.value(QLatin1String("ultimo_status"))).value_or(0);
    entry.ultimaResposta.texto = o.value(QLatin1String("ultima_resposta")).toString().left(200);
    entry.ultimaTentativaEm
        = QDateTime::fromString(o.value(QLatin1String("ultima_tentativa_em")).toString(), Qt::ISODateWithMs);
    return entry;
}

namespace {

QJsonObject entryToJson(const TJournalFile::Entry& e)
{
    // The known fields are laid over the object as it was read. An entry made in this process has
    // an empty raw object and gets its fields from here alone.
    QJsonObject o = e.raw;
    const TImpressaoPendente& d = e.data;
    o.insert(QLatin1String("id"), d.impressao.id);
    o.insert(QLatin1String("base_url"), d.dono.baseUrl);
    o.insert(QLatin1String("id_empresa"), d.dono.idEmpresa);
    o.insert(QLatin1String("usuario"), d.dono.usuario);
    o.insert(QLatin1String("id_doc_ctrl_usr"), d.idDocCtrlUsr);
    o.insert(QLatin1String("qtde_impressao"), d.qtdeImpressao);
    o.insert(QLatin1String("impressa_em"), d.impressao.feitaEm.toUTC().toString(Qt::ISODateWithMs));
    o.insert(QLatin1String("impressora"), d.impressao.impressora);
    o.insert(QLatin1String("paginas"), d.impressao.paginas);
    o.insert(QLatin1String("copias"), d.impressao.copias);
    o.insert(QLatin1String("ultima_tentativa"), stateName(d.ultimaTentativa));
    o.insert(QLatin1String("tentativas"), d.tentativas);
    if (d.ultimaTentativaEm.isValid())
        o.insert(
            QLatin1String("ultima_tentativa_em"), d.ultimaTentativaEm.toUTC().toString(Qt::ISODateWithMs));
    // The raw object may still carry an older answer, so without one both keys are taken out
    // rather than just not written.
    if (d.ultimaResposta.status != 0) {
        o.insert(QLatin1String("ultimo_status"), d.ultimaResposta.status);
        o.insert(QLatin1String("ultima_resposta"), d.ultimaResposta.texto);
    } else {
        o.remove(QLatin1String("ultimo_status"));
        o.remove(QLatin1String("ultima_resposta"));
    }
    return o;
}

// A name beside the journal that no file has yet.
QString setAsideName(const QString& path)
{
    // The stamp goes down to the second only, so a second file set aside within that second gets
    // "-2" at its end, the next one "-3".
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = path + QStringLiteral(".ilegivel-") + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".ilegivel-%1-%2").arg(stamp).arg(n);
    return candidate;
}

QSet<QString> idsOf(const TJournalFile::Entries& entries)
{
    QSet<QString> ids;
    for (const TJournalFile::Entry& e : entries)
        ids.insert(e.data.impressao.id);
    return ids;
}

} // namespace

// The state is tested before the status because setTentativa keeps the last answer when a later
// attempt gets none. After a 404 and then an attempt without answer, the status still says 404 but
// the print is no longer refused. A Recusada with a status named neither here nor in AguardaLogin
// goes again in every round.
bool TImpressaoPendente::RecusadaPeloServico() const
{
    if (ultimaTentativa != TRegistroImpressao::Recusada)
        return false;
    switch (ultimaResposta.status) {
    case 400:
    case 404:
    case 409:
    case 410:
    case 422:
        return true;
    default:
        return false;
    }
}

// Its two statuses are not among those of RecusadaPeloServico, so an entry is never both, and
// callers may test them in either order.
bool TImpressaoPendente::AguardaLogin() const
{
    return ultimaTentativa == TRegistroImpressao::Recusada
        && (ultimaResposta.status == 401 || ultimaResposta.status == 403);
}

// Read anew at each call, so a new sign-in changes whose entries are seen. The address is compared
// as plain text: another spelling of it makes another owner.
TDonoImpressao TDonoImpressao::Atual()
{
    return { gv().BaseURL(), gv().User().ID_Empresa(), gv().User().id() };
}

TJournalFile::TJournalFile(QString path)
    : FPath(std::move(path))
{
    // The entries are dropped here. The call is made for what it does to an unreadable file, whose
    // message is then ready before the first print.
    Ler();
}

// The lock file beside the journal, or the journal itself where no file may be made beside it
// (the shared journal of earlier versions).
class JournalLock {
public:
    JournalLock(const QString& lockPath, const QString& filePath)
        : m_lock(std::make_unique<TFileLock>(lockPath, TFileLock::Exclusive, 0600))
    {
        // Reached when the lock file could not be had; the journal itself is then locked.
        if (!m_lock->held())
            m_lock = std::make_unique<TFileLock>(filePath, TFileLock::Exclusive);
    }

private:
    // Held by pointer so that the constructor can replace one lock with the other; it is released
    // when Alterar returns.
    std::unique_ptr<TFileLock> m_lock;
};

// An edit that answers false writes nothing, so this is a read under the lock that also includes
// the entries held only in memory.
TJournalFile::Entries TJournalFile::Ler()
{
    Entries entries;
    Alterar([&](Entries& current) {
        entries = current;
        return false;
    });
    return entries;
}

// With A on disk and B added while the disk is full, the write fails and B goes to FSoNaMemoria.
// The next call reads A, appends B and offers both to change; once a write succeeds the file holds
// A and B, and the memory list is emptied.
bool TJournalFile::Alterar(const std::function<bool(Entries&)>& change)
{
    const JournalLock lock(lockPath(), FPath);
    Entries entries = lerArquivo();
    const QSet<QString> onDisk = idsOf(entries);
    // When an id is in both places the file's entry wins, so no print appears twice.
    for (const Entry& e : std::as_const(FSoNaMemoria)) {
        if (!onDisk.contains(e.data.impressao.id))
            entries.append(e);
    }
    // True here means that nothing had to be written, not that something changed. Entries in
    // memory stay there until a change asks for a write.
    if (!change(entries))
        return true;
    if (write(entries)) {
        FSoNaMemoria.clear();
        return true;
    }
    FSoNaMemoria.clear();
    // Only entries the file lacks are kept. An entry the file has is read again as it stands
    // there, so a failed edit of it does not last; SoNaMemoria tells callers which case they have.
    for (const Entry& e : std::as_const(entries)) {
        if (!onDisk.contains(e.data.impressao.id))
            FSoNaMemoria.append(e);
    }
    return false;
}

bool TJournalFile::SoNaMemoria(const QString& id) const
{
    for (const Entry& e : FSoNaMemoria) {
        if (e.data.impressao.id == id)
            return true;
    }
    return false;
}

// All or nothing: one entry that cannot be read sets the whole file aside. Skipping it instead
// would lose it at the next write, which replaces the file with the entries in the list.
TJournalFile::Entries TJournalFile::lerArquivo()
{
    if (FFileLocked)
        return {};
    std::optional<QByteArray> bytes;
    try {
        bytes = readWholeFile(FPath);
    } catch (const VexloError& error) {
        setAside(error.message());
        return {};
    }
    if (!bytes)
        return {};

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &parseError);
    const QJsonObject root = doc.object();
    // The version must be equal, so a file of a higher version is set aside too. An empty file is
    // no JSON object and ends here as well.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()
        || root.value(QLatin1String("formato")).toString() != QLatin1String(TJournalFile::Formato)
        || root.value(QLatin1String("versao")) != QJsonValue(TJournalFile::Versao)
        || !root.value(QLatin1String("impressoes")).isArray()) {
        setAside(QCoreApplication::translate("JournalFile", "formato desconhecido"));
        return {};
    }
    Entries entries;
    for (const QJsonValue& value : root.value(QLatin1String("impressoes")).toArray()) {
        const auto data = value.isObject() ? FromJson(value.toObject()) : std::nullopt;
        if (!data) {
            setAside(QCoreApplication::translate("JournalFile", "formato desconhecido"));
            return {};
        }
        // The raw object travels with the parsed entry, for entryToJson to build on.
        entries.append({ *data, value.toObject() });
    }
    return entries;
}

// The file keeps its content under another name in the same folder, and the next write makes a new
// journal at the old path.
void TJournalFile::setAside(const QString& why)
{
    const QString name = setAsideName(FPath);
    if (QFile::rename(FPath, name)) {
        qCWarning(lcJournal).noquote()
            << QStringLiteral("journal \"%1\" could not be read (%2); kept as \"%3\"").arg(FPath, why, name);
        setMensagem(QCoreApplication::translate("JournalFile",
            "O arquivo de impressões aguardando registro \"%1\" não pôde ser lido (%2) "
            "e foi guardado como \"%3\". As impressões anotadas nele não foram "
            "enviadas ao serviço; entregue esse arquivo ao administrador.")
                        .arg(QDir::toNativeSeparators(FPath), why, QDir::toNativeSeparators(name)));
        return;
    }
    // Nothing clears this flag, so it holds for the life of the object: lerArquivo gives no
    // entries, write fails, and new prints live in FSoNaMemoria.
    FFileLocked = true;
    qCWarning(lcJournal).noquote() << QStringLiteral(
        "journal \"%1\" could not be read (%2) nor set aside; left unchanged")
                                          .arg(FPath, why);
    setMensagem(QCoreApplication::translate("JournalFile",
        "O arquivo de impressões aguardando registro \"%1\" não pôde ser lido (%2) "
        "nem guardado com outro nome. Ele não será alterado; as impressões desta "
        "sessão que o serviço não confirmar não ficarão anotadas.")
                    .arg(QDir::toNativeSeparators(FPath), why));
}

// Added on a line of its own, so an earlier message not yet taken is not lost.
void TJournalFile::setMensagem(const QString& text)
{
    FMensagem = FMensagem.isEmpty() ? text : FMensagem + u'\n' + text;
}

QString TJournalFile::TakeMessage()
{
    return std::exchange(FMensagem, QString());
}

bool TJournalFile::write(const Entries& entries)
{
    // No message here: setAside gave one when it set the flag.
    if (FFileLocked)
        return false;
    QJsonArray impressoes;
    for (const Entry& e : entries)
        impressoes.append(entryToJson(e));
    QJsonObject root;
    root.insert(QLatin1String("formato"), QLatin1String(TJournalFile::Formato));
    root.insert(QLatin1String("versao"), TJournalFile::Versao);
    root.insert(QLatin1String("impressoes"), impressoes);
    try {
        // Readable by the account alone: it names the documents the user printed.
        replaceFile(FPath, QJsonDocument(root).toJson(QJsonDocument::Indented), 0600);
    } catch (const VexloError& error) {
        // Each change tries the disk again, so without the flag a full disk would give a message
        // per attempt. Of the writes fail, fail, succeed, fail, the first and the fourth are
        // reported.
        if (!FSaveFailed) {
            qCWarning(lcJournal).noquote() << "journal could not be written:" << error.message();
            setMensagem(QCoreApplication::translate("JournalFile",
                "Não foi possível gravar o arquivo de impressões aguardando registro "
                "\"%1\": %2. As impressões não confirmadas pelo serviço ficam anotadas "
                "só até o programa ser fechado.")
                            .arg(QDir::toNativeSeparators(FPath), error.message()));
        }
        FSaveFailed = true;
        return false;
    }
    FSaveFailed = false;
    return true;
}
