/*
 * Provides the common groundwork of the journal and history commands: opening an account's files,
 * printing tables and damage reports, checking ids and gathering the history. OpenAccount comes
 * first, because for a folder given with --state it may give up root for the rest of the process.
 * Tables go to out(), while damage and failures go to err(), and damaged history lines do not stop
 * the reading.
 */
#include "AccountCommands.h"

#include "PrintHistory.h"
#include "PrintOutcomes.h"
#include "ProgramFolder.h"
#include "ToolOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCellWidth = 60;

// Root reading another account's folder works as that account from here on: nothing the
// account put there (a link to a system file) makes root read or write outside it.
QString becomeOwnerOf(const QString& folder)
{
    struct stat st { };
    // stat follows links, so the owner of the real folder decides.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return TSettingsTool::tr("não é uma pasta");
    // An empty result means success. An ordinary user cannot switch accounts, and a folder owned
    // by root needs no switch.
    if (::geteuid() != 0 || st.st_uid == 0)
        return {};
    // The order matters: dropping the extra groups and changing the group need root, which setuid
    // gives up. Called as root, setuid replaces the real, effective and saved ids, so there is no
    // way back.
    if (::setgroups(0, nullptr) != 0 || ::setgid(st.st_gid) != 0 || ::setuid(st.st_uid) != 0
        || ::getuid() != st.st_uid)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

} // namespace

QString AccountCommandsUsage()
{
    return TSettingsTool::tr(
        "       vexloged-settings [--state DIR] journal [--json]\n"
        "       vexloged-settings [--state DIR] journal forget ID [--yes]\n"
        "       vexloged-settings [--state DIR] history [--id ID] [--record N] [--since AAAA-MM-DD]\n"
        "                         [--nao-impressas] [--csv [--separator C]]\n"
        "\n"
        "  journal           as impressões que o serviço ainda não contou: aguardando registro,\n"
        "                    aguardando novo login ou recusadas pelo serviço (--json: em JSON)\n"
        "  journal forget ID remove do diário uma impressão recusada, depois de acertada com o\n"
        "                    serviço; pede confirmação (--yes não pede) e anota no histórico\n"
        "  history           as impressões da conta e o desfecho de cada uma; --id com o id da\n"
        "                    folha (inteiro ou os 8 primeiros caracteres), --record e --since\n"
        "                    restringem, --nao-impressas só as contadas e não impressas\n"
        "                    (abortadas ou canceladas), --csv para planilha (UTF-8 com BOM, o\n"
        "                    separador do idioma ou o de --separator)\n"
        "  --state DIR       a pasta de estado de outra conta (root); sem ela, a da própria conta\n");
}

int AccountFailure(const QString& message)
{
    // Flushed first so that the message comes after the results already written. The return value
    // is the exit status, for use in a return statement.
    out().flush();
    err() << "vexloged-settings: " << message << "\n";
    err().flush();
    return kFailExit;
}

// status is written only when the result is empty; otherwise the caller's value stays as it was.
std::optional<TAccountFiles> OpenAccount(const TToolContext& context, int& status)
{
    if (!context.stateFolder.isEmpty()) {
        const QString erro = becomeOwnerOf(context.stateFolder);
        if (!erro.isEmpty()) {
            // Both values go in with one arg call, so a "%2" inside the folder name is not taken
            // for a placeholder.
            status = AccountFailure(
                TSettingsTool::tr("a pasta \"%1\" não pode ser usada: %2").arg(context.stateFolder, erro));
            return std::nullopt;
        }
        return TAccountFiles::In(context.stateFolder);
    }
    // The absolute path keeps its meaning if the working directory changes later.
    setProgramFolder(QDir(context.programFolder).absolutePath());
    return TAccountFiles::Own();
}

QString Cell(const QString& text)
{
    const QString shown = Printable(text);
    // The ellipsis counts towards the width: 60 characters stay whole, while 61 become 59 and the
    // ellipsis.
    return shown.size() > kCellWidth ? shown.left(kCellWidth - 1) + QChar(0x2026) : shown;
}

// No row may have more cells than the header, because widths has one entry per header column; a
// shorter row is fine.
void PrintTable(const QStringList& header, const QList<QStringList>& rows)
{
    QList<qsizetype> widths;
    for (const QString& h : header)
        widths.append(h.size());
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    const auto line = [&](const QStringList& cells) {
        QString text;
        // Cells are padded to the widest of their column plus two, so a width of 4 takes 6 places.
        // The last cell is left unpadded to avoid trailing blanks.
        for (qsizetype i = 0; i < cells.size(); ++i)
            text += i + 1 < cells.size() ? cells[i].leftJustified(widths[i] + 2) : cells[i];
        out() << text << "\n";
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
}

void ReportDamage(const QList<TTrechoDanificado>& danos)
{
    for (const TTrechoDanificado& d : danos)
        err() << TSettingsTool::tr("vexloged-settings: %1, linha %2: %3; ignorada")
                     .arg(QDir::toNativeSeparators(d.arquivo))
                     .arg(d.linha)
                     .arg(d.motivo)
              << "\n";
    err().flush();
}

QString LocalTime(const QDateTime& time)
{
    // An invalid time leaves the cell empty instead of showing a made-up date.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

std::optional<QString> IdWanted(const QString& text)
{
    // Accepts 8 to 36 characters, from a short prefix to a full hyphenated UUID. The first eight
    // must be hex digits, so "1A2B3C4D" passes in lower case and "1a2b3c4" does not.
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{8}[0-9a-f-]{0,28}$"));
    const QString wanted = text.trimmed().toLower();
    if (!id.match(wanted).hasMatch())
        return std::nullopt;
    return wanted;
}

bool IdMatches(const QString& id, const QString& wanted)
{
    // wanted must already be in lower case, as IdWanted returns it. A prefix can match several
    // ids.
    return id.toLower().startsWith(wanted);
}

QString WhoRuns()
{
    // Uses the real user id, so after OpenAccount has switched accounts this names the folder's
    // owner. An id without a passwd entry appears as its number.
    const passwd* pw = ::getpwuid(::getuid());
    QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::getuid());
    const QString sudo = qEnvironmentVariable("SUDO_USER");
    // SUDO_USER is an ordinary environment variable, so it is considered only while running as
    // root.
    if (::getuid() == 0 && !sudo.isEmpty())
        name += QStringLiteral(" (sudo: %1)").arg(sudo);
    return name;
}

QString FieldText(const QJsonObject& o, const char* key)
{
    const QJsonValue value = o.value(QLatin1String(key));
    // Numbers are written as integers, without an exponent; one with a fraction becomes 0. A
    // missing key or another type gives an empty text.
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

THistorico ReadHistory(const QString& path)
{
    // The two-argument overload does the reading; problems it found are reported here, and the
    // readable lines are still used.
    const THistoryRead lido = ReadHistory(path, TPrintHistory::DefaultKeep);
    ReportDamage(lido.danos);
    for (const QString& erro : lido.erros)
        err() << "vexloged-settings: " << erro << "\n";
    THistorico historico;
    for (const QJsonObject& linha : lido.linhas) {
        const QString id = linha.value(QLatin1String("id")).toString().toLower();
        const QString evento = linha.value(QLatin1String("evento")).toString();
        // A line without an event is a print itself. Removals are filed by lower-case id, and
        // other events count only through DesfechosPorId, which gets all the lines.
        if (evento.isEmpty())
            historico.impressoes.append(linha);
        else if (evento == u"removida_do_diario")
            historico.removidas.insert(id, linha);
    }
    historico.desfechos = DesfechosPorId(lido.linhas);
    return historico;
}
