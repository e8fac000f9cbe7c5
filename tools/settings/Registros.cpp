/*
 * Reads an account's print journal and print history and answers on them as a table, JSON or CSV;
 * the one change it makes is removing a refused print from the journal. RunRegistros checks the
 * words and options first, then takes on the folder owner's identity when a state folder is given,
 * then resolves the two paths and hands them to a command. The two files are joined by print id in
 * lower case: the history lends the journal its document names, and the journal lends the history
 * what is still uncounted. A removal leaves a note in the history, which later history listings
 * read back. Results go to out(), damage and errors to err(), so redirected output holds no
 * warnings.
 */
#include "Registros.h"

#include "JournalFile.h"
#include "PrintHistory.h"
#include "PrintJournal.h"
#include "PrintRecords.h"
#include "ProgramFolder.h"
#include "ToolOutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The context of the texts below in the translations.
struct TSettingsTool {
    Q_DECLARE_TR_FUNCTIONS(TSettingsTool)
};

namespace {

// A table's cell is cut here; --json and --csv give the whole value.
constexpr int kCellWidth = 60;

// RegistrosUsage() begins with seven spaces, the length of "usage: ", so dropping seven characters
// puts the heading in their place and keeps the lines aligned. A change to that indentation, in
// the text or in a translation, must be matched here.
int usageError(const QString& problem)
{
    // The usage lines of these commands alone, the first one headed as the others' usage is.
    err() << "vexloged-settings: " << problem << "\n"
          << "usage: " << RegistrosUsage().mid(7);
    err().flush();
    return kUsageExit;
}

// The output is flushed before the error is written, so that on a terminal the message comes after
// what was already printed. Returns the exit status, so a command can end with "return
// failure(...)".
int failure(const QString& message)
{
    out().flush();
    err() << "vexloged-settings: " << message << "\n";
    err().flush();
    return kFailExit;
}

// The files hold text from the service and from documents: nothing in them moves the terminal.
QString printable(QString text)
{
    // Each control character becomes one space, line breaks and tabs included, so the length stays
    // the same and a value stays on one line of a table.
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text;
}

QString cell(const QString& text)
{
    const QString shown = printable(text);
    // The ellipsis counts toward the width: a text of 60 characters is shown whole, one of 61
    // becomes its first 59 plus the ellipsis, again 60.
    return shown.size() > kCellWidth ? shown.left(kCellWidth - 1) + QChar(0x2026) : shown;
}

// Takes cells already made fit for display by the caller. A row may not have more cells than the
// header, since the widths are indexed by the row's columns.
void printTable(const QStringList& header, const QList<QStringList>& rows)
{
    // Widths start from the headings and grow with the cells: an "ID" column starts at 2 and
    // becomes 36 when it holds a 36-character id, which is then padded to 38.
    QList<qsizetype> widths;
    for (const QString& h : header)
        widths.append(h.size());
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    const auto line = [&](const QStringList& cells) {
        QString text;
        // The last column is not padded, so lines carry no trailing blanks from it.
        for (qsizetype i = 0; i < cells.size(); ++i)
            text += i + 1 < cells.size() ? cells[i].leftJustified(widths[i] + 2) : cells[i];
        out() << text << "\n";
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
}

// Damaged stretches are warnings here, not an end to the command: the caller goes on with the
// entries that were read, or stops by itself as forget does. With an empty list nothing is
// written.
void reportDamage(const QList<TTrechoDanificado>& danos)
{
    for (const TTrechoDanificado& d : danos)
        err() << TSettingsTool::tr("vexloged-settings: %1, linha %2: %3; ignorada")
                     .arg(QDir::toNativeSeparators(d.arquivo))
                     .arg(d.linha)
                     .arg(d.motivo)
              << "\n";
    err().flush();
}

QString localTime(const QDateTime& time)
{
    // An invalid time gives an empty cell. Tables show local time to the minute, while the JSON
    // output has UTC.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

// An id as pasted from a sheet, or its first 8 characters; none when it cannot be one.
std::optional<QString> idWanted(const QString& text)
{
    // Eight hexadecimal digits, then up to 28 more digits or hyphens, 36 in all. " 3F2A91BC "
    // passes as "3f2a91bc", while "3f2a" is too short. Between 8 and 36 any length is taken, so a
    // partly copied id works too.
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{8}[0-9a-f-]{0,28}$"));
    const QString wanted = text.trimmed().toLower();
    if (!id.match(wanted).hasMatch())
        return std::nullopt;
    return wanted;
}

bool idMatches(const QString& id, const QString& wanted)
{
    // A prefix match, so a whole id and its first 8 characters go through the same test. The
    // wanted text must already be in lower case, as idWanted leaves it; one short id can match
    // several prints.
    return id.toLower().startsWith(wanted);
}

// What the journal says of a print.
QString situacaoChave(const TImpressaoPendente& e)
{
    // These keys are for programs reading the JSON and stay untranslated; situacao gives the same
    // three cases as text for people. Refusal is tested before the login wait in both, so the two
    // must be changed together.
    if (e.RecusadaPeloServico())
        return QStringLiteral("recusada");
    if (e.AguardaLogin())
        return QStringLiteral("aguardando_login");
    return QStringLiteral("aguardando");
}

QString situacao(const TImpressaoPendente& e)
{
    if (e.RecusadaPeloServico())
        return TSettingsTool::tr("recusada pelo serviço");
    if (e.AguardaLogin())
        return TSettingsTool::tr("aguardando novo login");
    return TSettingsTool::tr("aguardando registro");
}

QString ultimaResposta(const TImpressaoPendente& e)
{
    // With a status from the service, the answer is shown as it came: status 422 with the text
    // "invalid" gives "422 invalid". An empty text leaves just the number, as trimmed() takes the
    // space away.
    if (e.ultimaTentativa == TRegistroImpressao::Recusada
        || e.ultimaTentativa == TRegistroImpressao::ErroServidor) {
        // A status of 0 means there is no answer to quote, so the switch below names the kind of
        // failure instead.
        if (e.ultimaResposta.status != 0)
            return QStringLiteral("%1 %2").arg(e.ultimaResposta.status).arg(e.ultimaResposta.texto).trimmed();
    }
    switch (e.ultimaTentativa) {
    case TRegistroImpressao::NaoEnviada:
        // A print without attempts has no last answer, and its cell stays empty; one that was
        // tried but not sent says so.
        return e.tentativas == 0 ? QString() : TSettingsTool::tr("não chegou ao serviço");
    case TRegistroImpressao::SemResposta:
        return TSettingsTool::tr("sem resposta");
    case TRegistroImpressao::ErroServidor:
        return TSettingsTool::tr("erro do serviço");
    default:
        return TSettingsTool::tr("recusada");
    }
}

struct Paths {
    QString journal;
    QString history;
};

Paths pathsFor(const QString& programFolder, const QString& stateFolder)
{
    Paths paths;
    // A given state folder holds both files directly, and the program folder is then left out of
    // it.
    if (!stateFolder.isEmpty()) {
        const QDir dir(stateFolder);
        paths.journal = dir.absoluteFilePath(QStringLiteral("VexloGED.journal"));
        paths.history = dir.absoluteFilePath(QLatin1String(PrintHistoryFileName));
        return paths;
    }
    // The program folder is set before DefaultPath() is asked for the journal. The history is then
    // looked for beside that journal, so both come from the same folder.
    setProgramFolder(QDir(programFolder).absolutePath());
    paths.journal = TPrintJournal::DefaultPath();
    paths.history = QFileInfo(paths.journal).dir().filePath(QLatin1String(PrintHistoryFileName));
    return paths;
}

// Who runs the tool, for the note in the history.
QString quem()
{
    // getpwuid gives null for a user without an entry in the account database; the number stands
    // in for the name then.
    const passwd* pw = ::getpwuid(::getuid());
    QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::getuid());
    const QString sudo = qEnvironmentVariable("SUDO_USER");
    // SUDO_USER is an ordinary environment variable that any user can set, so it is taken into
    // account just when the process runs as root. It is added to the name and does not replace it:
    // "root (sudo: maria)".
    if (::getuid() == 0 && !sudo.isEmpty())
        name += QStringLiteral(" (sudo: %1)").arg(sudo);
    return name;
}

// Root reading another account's folder works as that account from here on: nothing the
// account put there (a link to a system file) makes root read or write outside it.
QString becomeOwnerOf(const QString& folder)
{
    // Answers an empty text when the work can go on, otherwise the reason it can't. The folder
    // must exist and be a folder even when no change of account follows.
    struct stat st { };
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return TSettingsTool::tr("não é uma pasta");
    // Without root there is no account to change to, and a folder owned by root needs no change;
    // in both cases the process keeps its identity.
    if (::geteuid() != 0 || st.st_uid == 0)
        return {};
    // The order matters: the supplementary groups and the group are changed while the process is
    // still root, because after setuid it no longer may. For root, setuid sets the real, effective
    // and saved ids, so there is no way back for the rest of the run. The final getuid() confirms
    // the change.
    if (::setgroups(0, nullptr) != 0 || ::setgid(st.st_gid) != 0 || ::setuid(st.st_uid) != 0
        || ::getuid() != st.st_uid)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// The history's prints by id, and the administrator's notes on them.
struct Historico {
    // Keeps the prints in file order and keeps repeated ids; the two hashes are for lookup, have
    // ids in lower case as keys and hold the last line read for each id.
    QList<QJsonObject> impressoes;
    QHash<QString, QJsonObject> porId;
    QHash<QString, QJsonObject> removidas;
};

Historico lerHistorico(const QString& path)
{
    const THistoryRead lido = ReadHistory(path, TPrintHistory::DefaultKeep);
    // Neither damage nor read errors stop the reading: they are written to err() and the lines
    // that could be read are still used.
    reportDamage(lido.danos);
    for (const QString& erro : lido.erros)
        err() << "vexloged-settings: " << erro << "\n";
    Historico historico;
    for (const QJsonObject& linha : lido.linhas) {
        const QString id = linha.value(QLatin1String("id")).toString().toLower();
        const QString evento = linha.value(QLatin1String("evento")).toString();
        // A line without "evento" is a print. Of the lines with one, just the removal note that
        // forget writes is kept; other events are passed over, so they don't show up as prints.
        if (evento.isEmpty()) {
            historico.impressoes.append(linha);
            historico.porId.insert(id, linha);
        } else if (evento == u"removida_do_diario") {
            historico.removidas.insert(id, linha);
        }
    }
    return historico;
}

QString text(const QJsonObject& o, const char* key)
{
    const QJsonValue value = o.value(QLatin1String(key));
    // QJsonValue::toString() gives an empty text for a number, so numbers are converted apart: 42
    // becomes "42". A missing key or null gives an empty text.
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

// Options of the commands, wherever they stand among the words.
struct Options {
    QStringList positional;
    QHash<QString, QString> values; // --id, --record, --since, --state
    QSet<QString> flags; // --json, --csv, --yes
};

// Splits the words without knowing the command; onlyOptions later checks which options fit it. On
// failure the result is empty and problem holds the message for the user. An option given twice
// keeps its last value.
std::optional<Options> parseOptions(const QStringList& words, QString& problem)
{
    static const QStringList withValue { QStringLiteral("--id"), QStringLiteral("--record"),
        QStringLiteral("--since"), QStringLiteral("--state") };
    static const QStringList flags { QStringLiteral("--json"), QStringLiteral("--csv"),
        QStringLiteral("--yes") };
    Options options;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // A word with a single hyphen counts as positional. A bare "--" ends the options:
        // everything after it is positional, even words that start with two hyphens.
        if (!word.startsWith(QLatin1String("--")) || word == u"--") {
            if (word != u"--")
                options.positional.append(word);
            else
                options.positional += words.mid(i + 1);
            if (word == u"--")
                break;
            continue;
        }
        const qsizetype eq = word.indexOf(u'=');
        const QString name = eq < 0 ? word : word.left(eq);
        // A flag takes no value, so "--json=1" does not match here and ends as an unknown option.
        if (flags.contains(name) && eq < 0) {
            options.flags.insert(name);
        } else if (withValue.contains(name)) {
            // "--id=3f2a91bc" and "--id 3f2a91bc" are the same. In the second form the next word
            // is taken whatever it looks like, and ++i keeps it from being read again as a word of
            // its own. "--id=" stores an empty value, which the command has to judge.
            if (eq >= 0) {
                options.values.insert(name, word.mid(eq + 1));
            } else if (++i < words.size()) {
                options.values.insert(name, words[i]);
            } else {
                problem = TSettingsTool::tr("%1 precisa de um valor").arg(name);
                return std::nullopt;
            }
        } else {
            problem = TSettingsTool::tr("opção desconhecida \"%1\"").arg(printable(word));
            return std::nullopt;
        }
    }
    return options;
}

// Only the options a command takes.
bool onlyOptions(const Options& options, const QStringList& allowed, QString& problem)
{
    for (auto it = options.values.cbegin(); it != options.values.cend(); ++it) {
        // --state is accepted with every command, so callers leave it out of their lists.
        if (!allowed.contains(it.key()) && it.key() != u"--state") {
            problem = TSettingsTool::tr("este comando não aceita %1").arg(it.key());
            return false;
        }
    }
    for (const QString& flag : options.flags) {
        if (!allowed.contains(flag)) {
            problem = TSettingsTool::tr("este comando não aceita %1").arg(flag);
            return false;
        }
    }
    return true;
}

QJsonObject journalJson(const TImpressaoPendente& e, const QString& documento)
{
    // The field names are what readers of the JSON rely on. The document name comes from the
    // caller, because it is looked up in the history by id. Times are in UTC in ISO form.
    QJsonObject o { { QStringLiteral("id"), e.impressao.id },
        { QStringLiteral("id_doc_ctrl_usr"), e.idDocCtrlUsr }, { QStringLiteral("documento"), documento },
        { QStringLiteral("impressa_em"), e.impressao.feitaEm.toUTC().toString(Qt::ISODate) },
        { QStringLiteral("base_url"), e.dono.baseUrl }, { QStringLiteral("id_empresa"), e.dono.idEmpresa },
        { QStringLiteral("usuario"), e.dono.usuario },
        { QStringLiteral("impressora"), e.impressao.impressora },
        { QStringLiteral("paginas"), e.impressao.paginas }, { QStringLiteral("copias"), e.impressao.copias },
        { QStringLiteral("tentativas"), e.tentativas }, { QStringLiteral("situacao"), situacaoChave(e) } };
    // Fields about the last attempt are left out when there is none to tell of, rather than given
    // as empty text or status 0.
    if (e.ultimaTentativaEm.isValid())
        o.insert(QStringLiteral("ultima_tentativa_em"), e.ultimaTentativaEm.toUTC().toString(Qt::ISODate));
    if (e.ultimaResposta.status != 0) {
        o.insert(QStringLiteral("ultimo_status"), e.ultimaResposta.status);
        o.insert(QStringLiteral("ultima_resposta"), e.ultimaResposta.texto);
    }
    return o;
}

int listJournal(const Paths& paths, bool json)
{
    const TJournalRead diario = ReadJournal(paths.journal);
    reportDamage(diario.danos);
    // A journal that can't be read ends the command, since an empty list would say that no print
    // is waiting. Damaged entries are just reported, and the others are listed.
    if (!diario.erro.isEmpty())
        return failure(TSettingsTool::tr("o arquivo \"%1\" não pôde ser lido: %2")
                           .arg(QDir::toNativeSeparators(paths.journal), diario.erro));
    const Historico historico = lerHistorico(paths.history);
    // A print the history doesn't have gets an empty document name: value() gives an empty object
    // for an unknown id.
    const auto documento = [&](const TImpressaoPendente& e) {
        return text(historico.porId.value(e.impressao.id.toLower()), "documento");
    };
    // Comes before the test for an empty journal, so that --json gives an empty array and not a
    // sentence a program can't parse.
    if (json) {
        QJsonArray array;
        for (const TImpressaoPendente& e : diario.impressoes)
            array.append(journalJson(e, documento(e)));
        out() << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
        out().flush();
        return 0;
    }
    if (diario.impressoes.isEmpty()) {
        out() << TSettingsTool::tr("Nenhuma impressão aguardando registro em %1.")
                     .arg(QDir::toNativeSeparators(paths.journal))
              << "\n";
        out().flush();
        return 0;
    }
    QList<QStringList> rows;
    for (const TImpressaoPendente& e : diario.impressoes)
        rows.append({ e.impressao.id, QString::number(e.idDocCtrlUsr), cell(documento(e)),
            localTime(e.impressao.feitaEm), QString::number(e.tentativas), situacao(e),
            cell(ultimaResposta(e)) });
    printTable({ TSettingsTool::tr("ID"), TSettingsTool::tr("Registro"), TSettingsTool::tr("Documento"),
                   TSettingsTool::tr("Feita em"), TSettingsTool::tr("Tentativas"),
                   TSettingsTool::tr("Situação"), TSettingsTool::tr("Última resposta") },
        rows);
    out().flush();
    return 0;
}

// Shows the print and asks; the question is flushed because it doesn't end in a line break and
// would otherwise stay in the buffer while the tool waits.
bool confirmed(const TImpressaoPendente& e)
{
    out() << TSettingsTool::tr("Impressão %1 do registro %2, feita em %3, recusada pelo serviço: %4")
                 .arg(e.impressao.id)
                 .arg(e.idDocCtrlUsr)
                 .arg(localTime(e.impressao.feitaEm), printable(ultimaResposta(e)))
          << "\n"
          << TSettingsTool::tr("Remover do diário? O serviço não contará esta impressão. [s/N] ");
    out().flush();
    QTextStream in(stdin);
    // At the end of input readLine() gives a null text, which matches none of the answers and
    // counts as no. So does a plain Enter, as the [s/N] promises.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == u"s" || answer == u"sim" || answer == u"y" || answer == u"yes";
}

// Works in two passes: it finds and checks the print on a plain read, asks the user, then searches
// again inside Alterar before removing it. The history note follows only once the journal was
// written. who is passed in because the process may have changed account by now.
int forget(const Paths& paths, const QString& wanted, bool yes, const QString& who)
{
    const TJournalRead diario = ReadJournal(paths.journal);
    reportDamage(diario.danos);
    if (!diario.erro.isEmpty())
        return failure(TSettingsTool::tr("o arquivo \"%1\" não pôde ser lido: %2")
                           .arg(QDir::toNativeSeparators(paths.journal), diario.erro));
    // The program sets a damaged journal aside when it changes it: that is its own to do.
    if (!diario.danos.isEmpty())
        return failure(TSettingsTool::tr("o diário tem entradas danificadas; nada foi removido"));
    QList<TImpressaoPendente> found;
    for (const TImpressaoPendente& e : diario.impressoes) {
        if (idMatches(e.impressao.id, wanted))
            found.append(e);
    }
    if (found.isEmpty())
        return failure(TSettingsTool::tr("nenhuma impressão %1 no diário").arg(wanted));
    // A short id may fit more than one print, and picking one would be a guess; the user is asked
    // for the whole id.
    if (found.size() > 1)
        return failure(
            TSettingsTool::tr("%1 impressões começam com %2; dê o id inteiro").arg(found.size()).arg(wanted));
    const TImpressaoPendente print = found.first();
    // A print still waiting can yet be counted by the service, so just a refused one may be
    // dropped, even with --yes.
    if (!print.RecusadaPeloServico())
        return failure(TSettingsTool::tr(
            "a impressão %1 aguarda registro no serviço e não foi recusada; ela não é removida")
                           .arg(print.impressao.id));
    if (!yes && !confirmed(print)) {
        out() << TSettingsTool::tr("Nada foi removido.") << "\n";
        out().flush();
        return kFailExit;
    }

    // Under the lock the program takes: a client sending it meanwhile may have had it counted.
    TJournalFile file(paths.journal);
    bool removed = false;
    // The journal may have changed while the question stood open. The entry is therefore looked up
    // again by its whole id, not by the prefix typed, and must still be refused. The callback
    // answers true only after taking an entry out.
    const bool written = file.Alterar([&](TJournalFile::Entries& entries) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i].data.impressao.id == print.impressao.id && entries[i].data.RecusadaPeloServico()) {
                entries.removeAt(i);
                removed = true;
                return true;
            }
        }
        return false;
    });
    // Both flags are needed: removed tells that the entry was taken from the list, written that
    // Alterar succeeded. An entry taken out without a successful write is reported as a journal
    // that could not be written.
    if (!written || !removed) {
        const QString why = file.TakeMessage();
        return failure(removed
                ? TSettingsTool::tr("o diário não pôde ser gravado: %1").arg(why)
                : TSettingsTool::tr("a impressão %1 mudou no diário enquanto isso; nada foi removido")
                      .arg(print.impressao.id));
    }

    // Keeps the refusal along with the removal, since the journal entry that held the status and
    // answer is gone. lerHistorico recognises the note by "evento", and historySituation quotes
    // "por" and "em" from it.
    const QJsonObject note { { QStringLiteral("id"), print.impressao.id },
        { QStringLiteral("evento"), QStringLiteral("removida_do_diario") },
        { QStringLiteral("em"),
            QDateTime::currentDateTime()
                .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                .toString(Qt::ISODate) },
        { QStringLiteral("por"), who }, { QStringLiteral("estacao"), QSysInfo::machineHostName() },
        { QStringLiteral("id_doc_ctrl_usr"), print.idDocCtrlUsr },
        { QStringLiteral("impressa_em"), print.impressao.feitaEm.toUTC().toString(Qt::ISODate) },
        { QStringLiteral("ultimo_status"), print.ultimaResposta.status },
        { QStringLiteral("ultima_resposta"), print.ultimaResposta.texto } };
    // Compact JSON has no line breaks, so the note takes up one line of the history.
    const QString erro
        = TPrintHistory(paths.history).AppendLine(QJsonDocument(note).toJson(QJsonDocument::Compact));
    // The journal is already changed at this point and is not restored. The message says so, and
    // the exit status still tells of the failure.
    if (!erro.isEmpty())
        return failure(TSettingsTool::tr(
            "a impressão %1 foi removida do diário, mas o histórico não pôde ser gravado: %2")
                           .arg(print.impressao.id, erro));
    out() << TSettingsTool::tr("Impressão %1 removida do diário; o histórico registra a remoção.")
                 .arg(print.impressao.id)
          << "\n";
    out().flush();
    return 0;
}

// What is known of whether the service counted the print.
QString historySituation(const QString& id, const QJsonObject& linha, const TJournalRead& diario,
    const QHash<QString, QJsonObject>& removidas)
{
    // The order of the tests decides the answer: the history's own confirmation comes first, then
    // the journal, then a removal note. id must be in lower case, as the keys of removidas are.
    if (linha.value(QLatin1String("confirmada")).toBool())
        return TSettingsTool::tr("contada pelo serviço");
    for (const TImpressaoPendente& e : diario.impressoes) {
        if (e.impressao.id.toLower() == id) {
            if (e.RecusadaPeloServico())
                return TSettingsTool::tr("recusada pelo serviço (%1)").arg(e.ultimaResposta.status);
            if (e.AguardaLogin())
                return TSettingsTool::tr("não contada: aguardando novo login");
            return TSettingsTool::tr("não contada: aguardando registro");
        }
    }
    if (removidas.contains(id)) {
        const QJsonObject& nota = removidas[id];
        return TSettingsTool::tr("não contada: removida do diário por %1 em %2")
            .arg(text(nota, "por"), text(nota, "em"));
    }
    // Must stay ahead of the last answer. That one follows from the print being absent from the
    // journal, which proves nothing when the journal was not read whole.
    if (!diario.erro.isEmpty() || !diario.danos.isEmpty())
        return TSettingsTool::tr("desconhecida: o diário não pôde ser lido");
    return TSettingsTool::tr("contada pelo serviço depois da impressão");
}

// A spreadsheet takes a cell starting with one of these as a formula.
QString csvCell(QString value)
{
    // The apostrophe goes in before the quoting below, so it ends up inside the quotes: =A1,B1
    // becomes "'=A1,B1". A plain negative number gets it too: -5 becomes '-5.
    if (!value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front()))
        value.prepend(u'\'');
    // Cells with a comma, quote or line break are put in quotes, with inner quotes doubled: a"b
    // becomes "a""b".
    if (value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r'))
        return u'"' + value.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return value;
}

// All filters are checked before either file is read, and a print must pass each one given.
// Everything is gathered into rows first, then shown as CSV, as full records or as a table.
int history(const Paths& paths, const Options& options)
{
    std::optional<QString> wanted;
    if (options.values.contains(QStringLiteral("--id"))) {
        wanted = idWanted(options.values.value(QStringLiteral("--id")));
        if (!wanted)
            return usageError(
                TSettingsTool::tr("--id precisa do id da folha inteiro ou dos seus 8 primeiros caracteres"));
    }
    std::optional<qint64> record;
    if (options.values.contains(QStringLiteral("--record"))) {
        bool ok = false;
        // record holds a value even when the conversion fails, so ok must be tested with it. Zero
        // and negative numbers are turned down.
        record = options.values.value(QStringLiteral("--record")).toLongLong(&ok);
        if (!ok || *record <= 0)
            return usageError(TSettingsTool::tr("--record precisa do número de um registro"));
    }
    QDateTime since;
    if (options.values.contains(QStringLiteral("--since"))) {
        const QString text = options.values.value(QStringLiteral("--since"));
        const QDate date = QDate::fromString(text, Qt::ISODate);
        // A bare date means the start of that day in local time, so prints of the day itself are
        // included. A full ISO date and time is accepted as well.
        since = date.isValid() ? date.startOfDay() : QDateTime::fromString(text, Qt::ISODate);
        if (!since.isValid())
            return usageError(TSettingsTool::tr("--since precisa de uma data AAAA-MM-DD"));
    }

    const Historico historico = lerHistorico(paths.history);
    const TJournalRead diario = ReadJournal(paths.journal);
    reportDamage(diario.danos);

    QList<QStringList> rows;
    QList<QJsonObject> found;
    for (const QJsonObject& linha : historico.impressoes) {
        const QString id = linha.value(QLatin1String("id")).toString().toLower();
        if (wanted && !idMatches(id, *wanted))
            continue;
        if (record && linha.value(QLatin1String("id_doc_ctrl_usr")).toInteger() != *record)
            continue;
        const QDateTime em = QDateTime::fromString(text(linha, "impressa_em"), Qt::ISODate);
        // With --since, a print whose time can't be read is left out, as it can't be placed before
        // or after the limit. Without --since it is listed.
        if (since.isValid() && !(em.isValid() && em >= since))
            continue;
        found.append(linha);
        // The cells follow the order of the header below, and the stamp must stay last, because
        // the table drops the last column. A time that can't be parsed is shown as the file has
        // it.
        rows.append({ text(linha, "id"), em.isValid() ? em.toString(Qt::ISODate) : text(linha, "impressa_em"),
            text(linha, "usuario"), text(linha, "email"), text(linha, "id_doc_ctrl_usr"),
            text(linha, "doc_id"), text(linha, "documento"), text(linha, "impressora"), text(linha, "copias"),
            text(linha, "paginas"), historySituation(id, linha, diario, historico.removidas),
            text(linha, "carimbo") });
    }
    const QStringList header { TSettingsTool::tr("ID"), TSettingsTool::tr("Impressa em"),
        TSettingsTool::tr("Usuário"), TSettingsTool::tr("E-mail"), TSettingsTool::tr("Registro"),
        TSettingsTool::tr("Documento (id)"), TSettingsTool::tr("Documento"), TSettingsTool::tr("Impressora"),
        TSettingsTool::tr("Cópias"), TSettingsTool::tr("Páginas"), TSettingsTool::tr("Situação"),
        TSettingsTool::tr("Carimbo") };

    if (options.flags.contains(QStringLiteral("--csv"))) {
        // The header goes through the same quoting as the rows and is written even when no print
        // was found, so a spreadsheet gets its columns.
        for (const QStringList& row : QList<QStringList> { header } + rows) {
            QStringList cells;
            for (const QString& value : row)
                cells.append(csvCell(value));
            out() << cells.join(u',') << "\r\n";
        }
        out().flush();
        // A wanted id that isn't there is a failure for the calling script; an empty result of the
        // other filters is not.
        return wanted && rows.isEmpty() ? kFailExit : 0;
    }
    if (rows.isEmpty()) {
        out().flush();
        if (wanted)
            return failure(TSettingsTool::tr("nenhuma impressão %1 no histórico").arg(*wanted));
        out() << TSettingsTool::tr("Nenhuma impressão no histórico.") << "\n";
        out().flush();
        return 0;
    }
    if (wanted) {
        // Everything the history knows of the print on that sheet.
        for (const QStringList& row : rows) {
            for (qsizetype i = 0; i < header.size(); ++i)
                out() << header[i] << ": " << printable(row[i]) << "\n";
            out() << "\n";
        }
        out().flush();
        return 0;
    }
    // The stamp is for --id and --csv: the table stays readable.
    QList<QStringList> shown;
    // Each row is copied, since it loses its last cell and has its values cut, while rows keeps
    // them whole.
    for (QStringList row : std::as_const(rows)) {
        row.removeLast();
        for (QString& value : row)
            value = cell(value);
        shown.append(row);
    }
    printTable(header.mid(0, header.size() - 1), shown);
    out().flush();
    return 0;
}

} // namespace

bool IsRegistrosCommand(const QString& command)
{
    // RunRegistros treats whatever is not "history" as "journal", so a command should pass this
    // test before it is run.
    return command == u"journal" || command == u"history";
}

QString RegistrosUsage()
{
    // The first line's seven spaces are cut off by usageError to make room for its heading.
    return TSettingsTool::tr(
        "       vexloged-settings [--state DIR] journal [--json]\n"
        "       vexloged-settings [--state DIR] journal forget ID [--yes]\n"
        "       vexloged-settings [--state DIR] history [--id ID] [--record N] [--since AAAA-MM-DD] [--csv]\n"
        "\n"
        "  journal           as impressões que o serviço ainda não contou: aguardando registro,\n"
        "                    aguardando novo login ou recusadas pelo serviço (--json: em JSON)\n"
        "  journal forget ID remove do diário uma impressão recusada, depois de acertada com o\n"
        "                    serviço; pede confirmação (--yes não pede) e anota no histórico\n"
        "  history           as impressões da conta; --id com o id da folha (inteiro ou os 8\n"
        "                    primeiros caracteres), --record e --since restringem, --csv para planilha\n"
        "  --state DIR       a pasta de estado de outra conta (root); sem ela, a da própria conta\n");
}

// Usage errors are all found before the change of account. Exceptions are the values of the
// history filters, which history checks itself before reading.
int RunRegistros(const QString& command, QStringList words, const QString& programFolder, QString stateFolder)
{
    QString problem;
    const std::optional<Options> parsed = parseOptions(words, problem);
    if (!parsed)
        return usageError(problem);
    const Options& options = *parsed;
    if (options.values.contains(QStringLiteral("--state")))
        stateFolder = options.values.value(QStringLiteral("--state"));
    // An empty folder has to be refused here: further down, an empty stateFolder means the
    // caller's own account, and "--state=" would quietly work on the wrong journal.
    if (options.values.contains(QStringLiteral("--state")) && stateFolder.isEmpty())
        return usageError(TSettingsTool::tr("--state precisa de uma pasta"));

    enum { ListJournal, Forget, History } what;
    if (command == u"history") {
        if (!options.positional.isEmpty())
            return usageError(
                TSettingsTool::tr("history não aceita \"%1\"").arg(printable(options.positional.first())));
        if (!onlyOptions(options,
                { QStringLiteral("--id"), QStringLiteral("--record"), QStringLiteral("--since"),
                    QStringLiteral("--csv") },
                problem))
            return usageError(problem);
        what = History;
    } else if (options.positional.isEmpty()) {
        if (!onlyOptions(options, { QStringLiteral("--json") }, problem))
            return usageError(problem);
        what = ListJournal;
    } else if (options.positional.first() == u"forget") {
        if (options.positional.size() != 2)
            return usageError(TSettingsTool::tr("journal forget precisa de um id"));
        if (!onlyOptions(options, { QStringLiteral("--yes") }, problem))
            return usageError(problem);
        // Checked here so that a bad id is a usage error; the same call is dereferenced below
        // without another test, which relies on this one.
        if (!idWanted(options.positional[1]))
            return usageError(TSettingsTool::tr(
                "o id da impressão é o da folha, inteiro ou os seus 8 primeiros caracteres"));
        what = Forget;
    } else {
        return usageError(
            TSettingsTool::tr("journal não conhece \"%1\"").arg(printable(options.positional.first())));
    }

    // Must be asked before becomeOwnerOf: after it getuid() gives the owner of the folder, and the
    // history note would name that account and not the person who ran the tool.
    const QString who = quem();
    if (!stateFolder.isEmpty()) {
        const QString erro = becomeOwnerOf(stateFolder);
        if (!erro.isEmpty())
            return failure(TSettingsTool::tr("a pasta \"%1\" não pode ser usada: %2").arg(stateFolder, erro));
    }
    // Resolved after the change of account, so the files are opened with the owner's rights.
    const Paths paths = pathsFor(programFolder, stateFolder);
    switch (what) {
    case ListJournal:
        return listJournal(paths, options.flags.contains(QStringLiteral("--json")));
    case Forget:
        return forget(
            paths, *idWanted(options.positional[1]), options.flags.contains(QStringLiteral("--yes")), who);
    case History:
        break;
    }
    return history(paths, options);
}
