/*
 * Turns the journal's bytes into entries and entries back into bytes, with no state between calls.
 * Ler checks the document as a whole first, then passes each element to fromJson; those that fail
 * are listed by line in danificadas, and the others are kept. Each entry travels with the JSON
 * object it came from, and toJson writes over a copy of that object, so fields this code does not
 * know outlive a rewrite.
 */
#include "JournalFormat.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Both directions search the one table. The names are what the files hold: changing one makes
// entries already written with it count as damaged.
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

QString stateName(TRegistroImpressao state)
{
    for (const StateName& s : kStateNames) {
        if (s.state == state)
            return QString::fromLatin1(s.name);
    }
    // Reached for a state the table lacks, such as Registrada; it reads back as SemResposta.
    return QString::fromLatin1("sem_resposta");
}

std::optional<TRegistroImpressao> stateFromName(const QString& name)
{
    for (const StateName& s : kStateNames) {
        if (name == QLatin1String(s.name))
            return s.state;
    }
    // An unknown name, or the empty one a missing field gives, ends here, and fromJson then
    // rejects the entry.
    return std::nullopt;
}

// JSON numbers are doubles: 3.0 gives 3, while 3.5, 1e10 and the string "3" give none. The range
// is tested before the cast because converting a double that does not fit an int is undefined.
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
    // Each value is wrapped in an array because QJsonDocument holds only arrays and objects: 5
    // adds "[5]" and a line end, the string "5" adds ["5"], so the two stay apart. The fields and
    // their order must not change, or the same old entry would get another id.
    QByteArray key;
    for (const char* field :
        { "base_url", "id_empresa", "usuario", "id_doc_ctrl_usr", "qtde_impressao", "impressa_em" })
        key += QJsonDocument(QJsonArray { o.value(QLatin1String(field)) }).toJson(QJsonDocument::Compact)
            + '\n';
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    // fromRfc4122 takes exactly 16 bytes, half of the 32 in a SHA-256 digest.
    return QUuid::fromRfc4122(digest.left(16)).toString(QUuid::WithoutBraces);
}

// An entry as the file holds it; none when a field is missing or of the wrong kind. The print's
// printer, pages and copies, and what is known of its attempts, are not required: earlier
// versions did not write them.
std::optional<TImpressaoPendente> fromJson(const QJsonObject& o)
{
    const auto idEmpresa = wholeNumber(o.value(QLatin1String("id_empresa")));
    const auto usuario = wholeNumber(o.value(QLatin1String("usuario")));
    const auto id = wholeNumber(o.value(QLatin1String("id_doc_ctrl_usr")));
    const auto qtde = wholeNumber(o.value(QLatin1String("qtde_impressao")));
    const auto state = stateFromName(o.value(QLatin1String("ultima_tentativa")).toString());
    const QJsonValue baseUrl = o.value(QLatin1String("base_url"));
    const QDateTime em
        = QDateTime::fromString(o.value(QLatin1String("impressa_em")).toString(), Qt::ISODateWithMs);
    // A missing id is allowed and made up for below; one that is there but empty, null or a number
    // makes the entry damaged.
    const QJsonValue printId = o.value(QLatin1String("id"));
    if (!idEmpresa || !usuario || !id || !qtde || !state || !baseUrl.isString() || !em.isValid()
        || !(printId.isUndefined() || (printId.isString() && !printId.toString().isEmpty())))
        return std::nullopt;
    TImpressaoPendente entry;
    entry.dono = { baseUrl.toString(), *idEmpresa, *usuario };
    entry.idDocCtrlUsr = *id;
    entry.qtdeImpressao = *qtde;
    entry.impressao.id = printId.isString() ? printId.toString() : idFromContent(o);
    entry.impressao.feitaEm = em;
    // These fields do not fail the entry: a missing or wrongly typed text reads as empty, and
    // copies as 1.
    entry.impressao.impressora = o.value(QLatin1String("impressora")).toString();
    entry.impressao.paginas = o.value(QLatin1String("paginas")).toString();
    entry.impressao.copias = wholeNumber(o.value(QLatin1String("copias"))).value_or(1);
    entry.ultimaTentativa = *state;
    // An entry of an earlier version that was sent has been tried at least once.
    entry.tentativas = wholeNumber(o.value(QLatin1String("tentativas")))
                           .value_or(*state == TRegistroImpressao::NaoEnviada ? 0 : 1);
    // Status 0 stands for no answer, and toJson then leaves both answer fields out.
    entry.ultimaResposta.status = wholeNumber(o.value(QLatin1String("ultimo_status"))).value_or(0);
    entry.ultimaResposta.texto = o.value(QLatin1String("ultima_resposta")).toString().left(200);
    // A missing time gives an invalid QDateTime, which toJson tests before writing.
    entry.ultimaTentativaEm
        = QDateTime::fromString(o.value(QLatin1String("ultima_tentativa_em")).toString(), Qt::ISODateWithMs);
    return entry;
}

QJsonObject toJson(const TJournalEntry& e)
{
    // Starts from the object as it was read, which is empty for an entry that never came from a
    // file; the inserts replace fields of the same name.
    QJsonObject o = e.lido;
    const TImpressaoPendente& d = e.dados;
    // An id made by idFromContent is stored here, so after one write it no longer depends on the
    // other fields.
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
    if (d.ultimaResposta.status != 0) {
        o.insert(QLatin1String("ultimo_status"), d.ultimaResposta.status);
        o.insert(QLatin1String("ultima_resposta"), d.ultimaResposta.texto);
    } else {
        // Removed, not just skipped, since the object read from the file may still carry an older
        // answer.
        o.remove(QLatin1String("ultimo_status"));
        o.remove(QLatin1String("ultima_resposta"));
    }
    return o;
}

int lineAt(const QByteArray& bytes, qsizetype offset)
{
    return int(bytes.left(offset).count('\n')) + 1;
}

// The line where each element of the journal's one array starts. QJsonDocument keeps no
// positions, so the bytes are walked by hand for the few files that have a damaged entry.
QList<int> arrayElementLines(const QByteArray& bytes)
{
    // Expects bytes that have already parsed as JSON, so brackets pair up and open is never cut
    // below empty. It works as a stack: "{[" means directly inside the root object's array, and
    // anything longer is inside an element.
    QList<int> lines;
    QByteArray open; // the containers around the current byte
    bool inString = false;
    bool escaped = false;
    bool expecting = false; // the next value in the array is an element
    int line = 1;
    for (const char c : bytes) {
        if (c == '\n')
            ++line;
        // Inside a string, brackets and commas are text. The character after a backslash is passed
        // over, so an escaped quote does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (open == "{[") {
            if (c == ',') {
                expecting = true;
                continue;
            }
            if (expecting && c != ']')
                lines.append(line);
            expecting = false;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            open.append(c);
            expecting = open == "{[";
            break;
        case '}':
        case ']':
            open.chop(1);
            break;
        default:
            break;
        }
    }
    return lines;
}

} // namespace

TJournalContents TJournalFormat::Ler(const QByteArray& bytes)
{
    TJournalContents lido;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Nothing can be saved from bytes that do not parse, so the position of the error is all that
    // is reported.
    if (parseError.error != QJsonParseError::NoError) {
        lido.falha = TJournalContents::Falha::NaoEJson;
        lido.erroJson = parseError.errorString();
        lido.linhaErro = lineAt(bytes, parseError.offset);
        return lido;
    }
    // A root that is an array gives an empty object here and fails the next test as not a journal.
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("formato")).toString() != QLatin1String(Formato)
        || !root.value(QLatin1String("impressoes")).isArray()) {
        lido.falha = TJournalContents::Falha::NaoEDiario;
        return lido;
    }
    // Tested after the format, so some other JSON file is not taken for a journal of an unknown
    // version. A missing version, or one written as a string, does not match either.
    if (root.value(QLatin1String("versao")) != QJsonValue(Versao)) {
        lido.falha = TJournalContents::Falha::VersaoDesconhecida;
        return lido;
    }
    const QJsonArray entries = root.value(QLatin1String("impressoes")).toArray();
    QList<int> lines;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto entry = entries[i].isObject() ? fromJson(entries[i].toObject()) : std::nullopt;
        if (entry) {
            // The object is kept beside the entry for toJson to start from.
            lido.entradas.append({ *entry, entries[i].toObject() });
            continue;
        }
        // The bytes are walked at the first damaged entry, and the lines are then reused for the
        // rest.
        if (lines.isEmpty())
            lines = arrayElementLines(bytes);
        lido.danificadas.append(i < lines.size() ? lines[i] : 0);
    }
    return lido;
}

QByteArray TJournalFormat::Gravar(const TJournalEntries& entradas)
{
    QJsonArray impressoes;
    for (const TJournalEntry& e : entradas)
        impressoes.append(toJson(e));
    QJsonObject root;
    root.insert(QLatin1String("formato"), QLatin1String(Formato));
    root.insert(QLatin1String("versao"), Versao);
    root.insert(QLatin1String("impressoes"), impressoes);
    // Indented output spreads the entries over lines, which gives the line numbers reported by Ler
    // their use.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
