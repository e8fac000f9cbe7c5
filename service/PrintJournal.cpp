/*
 * Keeps the prints whose registration the service has not confirmed, in memory and in a JSON file,
 * and sends them again later. The constructor loads the file, and each change to the list rewrites
 * it whole. An entry is marked unanswered on disk before its request goes out; the outcome then
 * removes it or replaces the mark. Entries carry an owner (base URL, company, user), so one file
 * can serve several: those of other owners are kept but neither sent nor counted. Trouble with the
 * file ends up in a message that TakeMensagem hands over.
 */
#include "PrintJournal.h"

#include "GV.h"
#include "ProgramFolder.h"
#include "VexloError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>
#include <limits>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

// load() compares both values exactly, so a file written with another name or version is set
// aside, not read.
const char* const kFormato = "VexloGED.journal";
const int kVersao = 1;

// Read in both directions by the two functions below. The names are part of the file format: after
// a renaming, files holding the old name no longer load.
struct StateName {
    TRegistroImpressao state;
    const char* name;
};

// A registration that was answered 2xx leaves the journal, so Registrada has no name here.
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
    // A state without a name is written as unanswered, the one state that is checked against the
    // service's count before it is sent again.
    return QString::fromLatin1("sem_resposta");
}

std::optional<TRegistroImpressao> stateFromName(const QString& name)
{
    for (const StateName& s : kStateNames) {
        if (name == QLatin1String(s.name))
            return s.state;
    }
    return std::nullopt;
}

// Accepts 3 and 3.0, refuses 3.5, "3" and 3000000000. The range is tested before the cast because
// converting a double that int cannot hold is undefined.
std::optional<int> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(d);
}

// An entry as the file holds it; none when a field is missing or of the wrong kind.
std::optional<TImpressaoPendente> entryFromJson(const QJsonObject& o)
{
    const auto idEmpresa = wholeNumber(o.value(QLatin1String("id_empresa")));
    const auto usuario = wholeNumber(o.value(QLatin1String("usuario")));
    const auto id = wholeNumber(o.value(QLatin1String("id_doc_ctrl_usr")));
    const auto qtde = wholeNumber(o.value(QLatin1String("qtde_impressao")));
    // A missing key reads as an empty string, which matches no state name, so the entry is refused
    // like one with an unknown state.
    const auto state = stateFromName(o.value(QLatin1String("ultima_tentativa")).toString());
    const QJsonValue baseUrl = o.value(QLatin1String("base_url"));
    const QDateTime em
        = QDateTime::fromString(o.value(QLatin1String("impressa_em")).toString(), Qt::ISODateWithMs);
    if (!idEmpresa || !usuario || !id || !qtde || !state || !baseUrl.isString() || !em.isValid())
        return std::nullopt;
    TImpressaoPendente entry;
    entry.dono = { baseUrl.toString(), *idEmpresa, *usuario };
    entry.idDocCtrlUsr = *id;
    entry.qtdeImpressao = *qtde;
    entry.impressaEm = em;
    entry.ultimaTentativa = *state;
    return entry;
}

// Must write the keys entryFromJson reads, since an entry lacking one makes the next load set the
// whole file aside. The time goes out in UTC with milliseconds.
QJsonObject entryToJson(const TImpressaoPendente& e)
{
    QJsonObject o;
    o.insert(QLatin1String("base_url"), e.dono.baseUrl);
    o.insert(QLatin1String("id_empresa"), e.dono.idEmpresa);
    o.insert(QLatin1String("usuario"), e.dono.usuario);
    o.insert(QLatin1String("id_doc_ctrl_usr"), e.idDocCtrlUsr);
    o.insert(QLatin1String("qtde_impressao"), e.qtdeImpressao);
    o.insert(QLatin1String("impressa_em"), e.impressaEm.toUTC().toString(Qt::ISODateWithMs));
    o.insert(QLatin1String("ultima_tentativa"), stateName(e.ultimaTentativa));
    return o;
}

// A name beside the journal that no file has yet.
QString setAsideName(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = path + QStringLiteral(".ilegivel-") + stamp;
    // For a stamp S the names tried are ".ilegivel-S", then ".ilegivel-S-2", ".ilegivel-S-3" and
    // so on, so a second file set aside within the same second does not collide with the first.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".ilegivel-%1-%2").arg(stamp).arg(n);
    return candidate;
}

} // namespace

// Read from the global state at the time of the call, so a sign-in as another user changes which
// entries count as one's own.
TDonoImpressao TDonoImpressao::Atual()
{
    return { gv().BaseURL(), gv().User().ID_Empresa(), gv().User().id() };
}

TPrintJournal::TPrintJournal()
    : TPrintJournal(DefaultPath())
{
}

TPrintJournal::TPrintJournal(const QString& filePath)
    : FFilePath(filePath)
{
    load();
}

QString TPrintJournal::DefaultPath()
{
    return programFolder() + QStringLiteral("/VexloGED.journal");
}

// All or nothing: either the complete list is taken or the file is set aside and the list stays
// empty. A file that does not exist is simply an empty journal.
void TPrintJournal::load()
{
    QFile file(FFilePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setAside(file.errorString());
        return;
    }
    file.close();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonObject root = doc.object();
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()
        || root.value(QLatin1String("formato")).toString() != QLatin1String(kFormato)
        || root.value(QLatin1String("versao")) != QJsonValue(kVersao)
        || !root.value(QLatin1String("impressoes")).isArray()) {
        setAside(QStringLiteral("formato desconhecido"));
        return;
    }
    // Gathered apart from FEntries, so an unreadable entry halfway through leaves no partial list
    // that a later save would write as if it were complete.
    QList<Entry> entries;
    for (const QJsonValue& value : root.value(QLatin1String("impressoes")).toArray()) {
        const auto data = value.isObject() ? entryFromJson(value.toObject()) : std::nullopt;
        if (!data) {
            setAside(QStringLiteral("formato desconhecido"));
            return;
        }
        // The object is kept as read beside the parsed data, so save() can write back keys this
        // code does not know.
        entries.append({ FNextSeq++, *data, value.toObject() });
    }
    FEntries = entries;
}

// Moving the file away frees its path, and the next save starts a new journal there. If the rename
// fails, the journal is locked instead, so that save() does not overwrite entries that could not
// be read.
void TPrintJournal::setAside(const QString& why)
{
    const QString name = setAsideName(FFilePath);
    if (QFile::rename(FFilePath, name)) {
        setMensagem(
            QStringLiteral("O arquivo de impressões aguardando registro \"%1\" não pôde ser lido (%2) "
                           "e foi guardado como \"%3\". As impressões anotadas nele não foram "
                           "enviadas ao serviço; entregue esse arquivo ao administrador.")
                .arg(QDir::toNativeSeparators(FFilePath), why, QDir::toNativeSeparators(name)));
        return;
    }
    FFileLocked = true;
    setMensagem(QStringLiteral("O arquivo de impressões aguardando registro \"%1\" não pôde ser lido (%2) "
                               "nem guardado com outro nome. Ele não será alterado; as impressões desta "
                               "sessão que o serviço não confirmar não ficarão anotadas.")
                    .arg(QDir::toNativeSeparators(FFilePath), why));
}

// Appends on a new line, so a notice from loading is still there when a failed save adds its own
// before anyone has taken it.
void TPrintJournal::setMensagem(const QString& text)
{
    FMensagem = FMensagem.isEmpty() ? text : FMensagem + u'\n' + text;
}

QString TPrintJournal::TakeMensagem()
{
    return std::exchange(FMensagem, QString());
}

// Writes the complete list, entries of other owners included. A false result leaves the entries in
// memory, and the next successful save brings the file up to date. With a locked file it returns
// without a new message, as setAside has already given one.
bool TPrintJournal::save()
{
    if (FFileLocked)
        return false;
    QJsonArray impressoes;
    for (const Entry& e : FEntries) {
        QJsonObject o = e.raw;
        const QJsonObject known = entryToJson(e.data);
        // Known fields are laid over the object as it was read: a changed state replaces the old
        // one, while unknown keys stay.
        for (auto it = known.begin(); it != known.end(); ++it)
            o.insert(it.key(), it.value());
        impressoes.append(o);
    }
    QJsonObject root;
    root.insert(QLatin1String("formato"), QLatin1String(kFormato));
    root.insert(QLatin1String("versao"), kVersao);
    root.insert(QLatin1String("impressoes"), impressoes);

    // QSaveFile writes a new file beside and renames it over the old one; the data is on disk
    // before the rename, so a power cut leaves one journal or the other.
    QSaveFile file(FFilePath);
    // Where users may not make files beside it (an installed program's folder linking to a
    // shared file), the journal is rewritten in place.
    file.setDirectWriteFallback(true);
    bool ok = file.open(QIODevice::WriteOnly);
    ok = ok && file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0;
    // The flush must come first: fsync covers what the system has received, not bytes still in
    // Qt's buffer.
    ok = ok && file.flush() && ::fsync(file.handle()) == 0;
    ok = ok && file.commit();
    if (!ok) {
        // Reported once per run of failures, since each change saves again. A successful save
        // clears the flag, and a later failure is then reported anew.
        if (!FSaveFailed) {
            setMensagem(
                QStringLiteral("Não foi possível gravar o arquivo de impressões aguardando registro "
                               "\"%1\": %2. As impressões não confirmadas pelo serviço ficam anotadas "
                               "só até o programa ser fechado.")
                    .arg(QDir::toNativeSeparators(FFilePath), file.errorString()));
        }
        FSaveFailed = true;
        return false;
    }
    FSaveFailed = false;
    return true;
}

// Entries are addressed by seq because positions shift when one is removed; a position found here
// holds only until the list changes. Gives -1 when the entry is gone.
qsizetype TPrintJournal::indexOf(quint64 seq) const
{
    for (qsizetype i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].seq == seq)
            return i;
    }
    return -1;
}

void TPrintJournal::setTentativa(quint64 seq, TRegistroImpressao outcome)
{
    const qsizetype i = indexOf(seq);
    // An unchanged state costs no disk write, for instance when an entry already unanswered is
    // marked so again before being resent.
    if (i < 0 || FEntries[i].data.ultimaTentativa == outcome)
        return;
    FEntries[i].data.ultimaTentativa = outcome;
    save();
}

void TPrintJournal::remove(quint64 seq)
{
    const qsizetype i = indexOf(seq);
    if (i < 0)
        return;
    FEntries.removeAt(i);
    save();
}

// AQtdeImpressao is the record's print count before this print; ReenviarPendentes later compares
// it with the service's count. The request goes out even when the journal could not be saved, and
// the outcome is returned either way.
TRegistroImpressao TPrintJournal::Registrar(int AId_doc_ctrl_usr, int AQtdeImpressao)
{
    Entry entry;
    entry.seq = FNextSeq++;
    entry.data.dono = TDonoImpressao::Atual();
    entry.data.idDocCtrlUsr = AId_doc_ctrl_usr;
    entry.data.qtdeImpressao = AQtdeImpressao;
    entry.data.impressaEm = QDateTime::currentDateTimeUtc();
    // Written as unanswered before it is sent: a crash during the request leaves an entry that
    // is checked against the service's count before it goes again.
    entry.data.ultimaTentativa = TRegistroImpressao::SemResposta;
    FEntries.append(entry);
    save();

    const TRegistroImpressao outcome = TServiceGED::RegistrarImpressao(AId_doc_ctrl_usr);
    if (outcome == TRegistroImpressao::Registrada)
        remove(entry.seq);
    else
        setTentativa(entry.seq, outcome);
    return outcome;
}

// Sends the current owner's waiting entries again, oldest first. The round is a list of seq values
// fixed at the start, since entries leave FEntries along the way; one that has gone meanwhile is
// skipped.
void TPrintJournal::ReenviarPendentes()
{
    const TDonoImpressao dono = TDonoImpressao::Atual();
    QList<quint64> round;
    for (const Entry& e : FEntries) {
        if (e.data.dono == dono)
            round.append(e.seq);
    }

    for (const quint64 seq : round) {
        const qsizetype i = indexOf(seq);
        if (i < 0)
            continue;
        // A copy, because the calls below change or remove the entry while its record id is still
        // needed.
        const TImpressaoPendente data = FEntries[i].data;

        if (data.ultimaTentativa == TRegistroImpressao::SemResposta) {
            // Earlier prints of the record that still wait are not in the service's count, though
            // the count this print was made on includes them.
            int esperando = 0;
            for (qsizetype j = 0; j < i; ++j) {
                const TImpressaoPendente& before = FEntries[j].data;
                esperando += before.dono == dono && before.idDocCtrlUsr == data.idDocCtrlUsr;
            }
            const std::optional<int> atual
                = TServiceGED::GetQtdeImpressao(dono.idEmpresa, dono.usuario, data.idDocCtrlUsr);
            // Without the count it cannot be told whether the earlier request arrived, so the
            // round ends and the entry keeps waiting unanswered.
            if (!atual)
                return;
            // Say the service counted 5, and two prints wait, made on 5 and 6. For the second,
            // esperando is 1 and the limit 6 - 1 = 5: a count of 5 means it was not registered and
            // is sent again, a count of 6 that it was, so it is removed without sending.
            if (*atual > data.qtdeImpressao - esperando) {
                remove(seq);
                continue;
            }
        }

        // Marked unanswered while it is under way, as in Registrar.
        setTentativa(seq, TRegistroImpressao::SemResposta);
        const TRegistroImpressao outcome = TServiceGED::RegistrarImpressao(data.idDocCtrlUsr);
        if (outcome == TRegistroImpressao::Registrada) {
            remove(seq);
            continue;
        }
        setTentativa(seq, outcome);
        // These two outcomes end the round and leave the remaining entries for another call. After
        // Recusada or ErroServidor the entry stays in the journal and the next one is tried.
        if (outcome == TRegistroImpressao::NaoEnviada || outcome == TRegistroImpressao::SemResposta)
            return;
    }
}

// Adds the waiting prints to the counts in the table: a row at 3 with two entries waiting becomes
// 5. The table must hold the service's own counts, because a second call on the same rows would
// add them again, giving 7.
void TPrintJournal::AjustarPendentes(TFDMemTable& ATable) const
{
    if (!ATable.Active() || ATable.RecordCount() == 0)
        return;
    QHash<int, int> waiting;
    for (const TImpressaoPendente& e : Entradas())
        ++waiting[e.idDocCtrlUsr];
    if (waiting.isEmpty())
        return;

    // The loop moves the cursor, so the row is remembered here and restored at the end.
    const int recNo = ATable.RecNo();
    for (ATable.First(); !ATable.Eof(); ATable.Next()) {
        // Caught per row, so one that fails does not keep the rows after it from being adjusted.
        try {
            const int n = waiting.value(ATable.FieldByName(QStringLiteral("id_doc_ctrl_usr")).AsInteger());
            if (n == 0)
                continue;
            TField qtde = ATable.FieldByName(QStringLiteral("qtde_impressao"));
            const int value = qtde.AsInteger();
            ATable.Edit();
            qtde.setAsInteger(value + n);
            ATable.Post();
        } catch (const VexloError&) {
            // A row without a readable id or count is left as the service sent it.
        }
    }
    ATable.setRecNo(recNo);
}

// Copies in journal order, limited to the owner signed in at the time of the call. Pendentes and
// AjustarPendentes build on it and so share that limit.
QList<TImpressaoPendente> TPrintJournal::Entradas() const
{
    const TDonoImpressao dono = TDonoImpressao::Atual();
    QList<TImpressaoPendente> list;
    for (const Entry& e : FEntries) {
        if (e.data.dono == dono)
            list.append(e.data);
    }
    return list;
}

int TPrintJournal::Pendentes() const
{
    return int(Entradas().size());
}

// Zero or less gives an empty text, 1 the singular form, and 3 "3 impressões aguardando registro
// no serviço".
QString TPrintJournal::TextoPendentes(int APendentes)
{
    if (APendentes <= 0)
        return {};
    if (APendentes == 1)
        return QStringLiteral("1 impressão aguardando registro no serviço");
    return QStringLiteral("%1 impressões aguardando registro no serviço").arg(APendentes);
}
