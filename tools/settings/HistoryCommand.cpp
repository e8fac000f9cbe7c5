// history: the account's prints, whether the service counted each and how its job ended.
#include "AccountCommands.h"
#include "Commands.h"
#include "CsvText.h"
#include "PrintRecords.h"
#include "ToolOutput.h"

#include <QLocale>

namespace {

// What is known of whether the service counted the print.
QString historySituation(const QString& id, const QJsonObject& linha, const TJournalRead& diario,
    const QHash<QString, QJsonObject>& removidas)
{
    // The sources are asked in order of weight: the print's own line, the journal, the
    // administrator's note, and last what the print's absence from all of them implies. Changing
    // the order changes the answer for a print found in more than one.
    if (linha.value(QLatin1String("confirmada")).toBool())
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "contada pelo serviço"));
    for (const TImpressaoPendente& e : diario.impressoes) {
        // id comes in lower case from history(), so the journal's id is lowered to match.
        if (e.impressao.id.toLower() == id) {
            if (e.RecusadaPeloServico())
                return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "recusada pelo serviço (%1)"))
                    .arg(e.ultimaResposta.status);
            if (e.AguardaLogin())
                return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "não contada: aguardando novo login"));
            return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "não contada: aguardando registro"));
        }
    }
    // Reached only when the journal no longer holds the print: an entry still there outweighs a
    // note about its removal.
    if (removidas.contains(id)) {
        const QJsonObject& nota = removidas[id];
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "não contada: removida do diário por %1 em %2"))
            .arg(FieldText(nota, "por"), FieldText(nota, "em"));
    }
    // A missing entry means something only if the whole journal was read. With an error or damaged
    // entries the print may still be waiting there, so the answer stays open.
    if (!diario.erro.isEmpty() || !diario.danos.isEmpty())
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "desconhecida: o diário não pôde ser lido"));
    // An inference: the print was not confirmed when its line was written, is not waiting and has
    // no removal note, so it is taken to have left the journal by being counted.
    return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "contada pelo serviço depois da impressão"));
}

// The outcome's own word ("impressa", "abortada", ...) as the history keeps it; a print whose
// job was not followed, or not to its end, says so.
QString desfecho(const QJsonObject& linha, const QJsonObject& desfecho)
{
    if (!desfecho.isEmpty())
        return FieldText(desfecho, "desfecho");
    // A line without a job number reads as 0 here, and so counts as a print nobody followed.
    if (linha.value(QLatin1String("trabalho")).toInt() > 0)
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "em aberto"));
    return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "não acompanhado"));
}

// Only these two outcomes put a print in the --nao-impressas list; one whose job is still open has
// no outcome and stays out.
bool notPrinted(const QJsonObject& desfecho)
{
    const QString word = FieldText(desfecho, "desfecho");
    return word == u"abortada" || word == u"cancelada";
}

// The separator of --separator, or the user's language's list separator: where the decimal
// point is a comma, spreadsheets split on ";".
std::optional<QChar> separator(const TArguments& arguments)
{
    if (!arguments.has(QStringLiteral("--separator")))
        return QLocale::system().decimalPoint() == u"," ? u';' : u',';
    const QString given = arguments.value(QStringLiteral("--separator"));
    // Both the word tab and the two characters \t are taken, as a real tab is hard to type in a
    // shell.
    if (given == u"tab" || given == u"\\t")
        return u'\t';
    // The size is in UTF-16 units, so a character that needs two of them is refused along with
    // longer texts.
    if (given.size() != 1 || !IsCsvSeparator(given.front()))
        return std::nullopt;
    return given.front();
}

// Runs before history(), which relies on it: the values of --id, --record and --separator are used
// there without being tested again.
QString check(const TArguments& arguments)
{
    if (!arguments.words.isEmpty())
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "history não aceita \"%1\""))
            .arg(Printable(arguments.words.first()));
    if (arguments.has(QStringLiteral("--id")) && !IdWanted(arguments.value(QStringLiteral("--id"))))
        return ToolText(QT_TRANSLATE_NOOP(
            "TSettingsTool", "--id precisa do id da folha inteiro ou dos seus 8 primeiros caracteres"));
    if (arguments.has(QStringLiteral("--record"))) {
        bool ok = false;
        // toLongLong fills ok before the right side of || reads it. "abc" gives 0 with ok false; 0
        // and negative numbers are refused as well.
        if (arguments.value(QStringLiteral("--record")).toLongLong(&ok) <= 0 || !ok)
            return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "--record precisa do número de um registro"));
    }
    if (arguments.has(QStringLiteral("--since"))) {
        const QString text = arguments.value(QStringLiteral("--since"));
        if (!QDate::fromString(text, Qt::ISODate).isValid()
            && !QDateTime::fromString(text, Qt::ISODate).isValid())
            return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "--since precisa de uma data AAAA-MM-DD"));
    }
    if (arguments.has(QStringLiteral("--separator"))) {
        if (!arguments.has(QStringLiteral("--csv")))
            return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "--separator é para --csv"));
        if (!separator(arguments))
            return ToolText(QT_TRANSLATE_NOOP("TSettingsTool",
                "--separator precisa de um caractere (ou \"tab\"), que não seja aspas nem fim de linha"));
    }
    return QString();
}

int history(const TToolContext& context, const TArguments& arguments)
{
    // Each filter that stays unset lets all prints through; those that are set must all match.
    std::optional<QString> wanted;
    if (arguments.has(QStringLiteral("--id")))
        wanted = IdWanted(arguments.value(QStringLiteral("--id")));
    std::optional<qint64> record;
    if (arguments.has(QStringLiteral("--record")))
        record = arguments.value(QStringLiteral("--record")).toLongLong();
    QDateTime since;
    if (arguments.has(QStringLiteral("--since"))) {
        const QString text = arguments.value(QStringLiteral("--since"));
        const QDate date = QDate::fromString(text, Qt::ISODate);
        // A plain date counts from the start of that day in local time.
        since = date.isValid() ? date.startOfDay() : QDateTime::fromString(text, Qt::ISODate);
    }
    const bool naoImpressas = arguments.has(QStringLiteral("--nao-impressas"));

    int status = 0;
    const std::optional<TAccountFiles> files = OpenAccount(context, status);
    if (!files)
        return status;
    // The history is read before the journal. The other way round, an unconfirmed print made
    // between the two reads would be in the history but not in the journal, and historySituation
    // would call it counted.
    const THistorico historico = ReadHistory(files->history);
    const TJournalRead diario = ReadJournal(files->journal);
    // Unlike in the journal command, a journal that cannot be read does not end this one: the
    // prints are still listed, and historySituation answers that their state is unknown where it
    // depends on the journal.
    ReportDamage(diario.danos);

    QList<QStringList> rows;
    for (const QJsonObject& linha : historico.impressoes) {
        // The hashes of ReadHistory are keyed in lower case, so the lookups below need the id in
        // that form.
        const QString id = linha.value(QLatin1String("id")).toString().toLower();
        if (wanted && !IdMatches(id, *wanted))
            continue;
        // A line without a record number reads as 0 and never matches, since check lets only
        // positive numbers through.
        if (record && linha.value(QLatin1String("id_doc_ctrl_usr")).toInteger() != *record)
            continue;
        const QDateTime em = QDateTime::fromString(FieldText(linha, "impressa_em"), Qt::ISODate);
        // With --since, a print whose time cannot be read is left out, as it cannot be shown to be
        // recent enough.
        if (since.isValid() && !(em.isValid() && em >= since))
            continue;
        // Empty when no outcome was recorded; desfecho() and notPrinted() both work with that.
        const QJsonObject fim = historico.desfechos.value(id);
        if (naoImpressas && !notPrinted(fim))
            continue;
        // The cells stand in the order of header below, and the enum counts on the same positions:
        // a new column must go into both lists, and the enum must follow.
        rows.append({ FieldText(linha, "id"),
            em.isValid() ? em.toString(Qt::ISODate) : FieldText(linha, "impressa_em"),
            FieldText(linha, "usuario"), FieldText(linha, "email"), FieldText(linha, "id_doc_ctrl_usr"),
            FieldText(linha, "doc_id"), FieldText(linha, "documento"), FieldText(linha, "impressora"),
            FieldText(linha, "copias"), FieldText(linha, "paginas"),
            historySituation(id, linha, diario, historico.removidas), desfecho(linha, fim),
            FieldText(fim, "motivo"), FieldText(fim, "em"), FieldText(linha, "carimbo") });
    }
    const QStringList header { ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "ID")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Impressa em")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Usuário")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "E-mail")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Registro")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Documento (id)")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Documento")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Impressora")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Cópias")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Páginas")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Situação")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Desfecho")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Motivo")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Desfecho em")),
        ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Carimbo")) };
    // Positions in header counted from 0, where the ID is 0.
    enum { Motivo = 12, DesfechoEm = 13 };

    if (arguments.has(QStringLiteral("--csv"))) {
        // CSV carries all columns uncut, and the header even when there are no rows, so a reader
        // gets the same shape each time. check has already made sure that separator() has a value.
        out() << CsvText(QList<QStringList> { header } + rows, *separator(arguments));
        out().flush();
        // An empty result is a failure only when one print was asked for by its id; other filters
        // may well match nothing.
        return wanted && rows.isEmpty() ? kFailExit : 0;
    }
    if (rows.isEmpty()) {
        out().flush();
        if (wanted)
            return AccountFailure(
                ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "nenhuma impressão %1 no histórico"))
                    .arg(*wanted));
        out() << (naoImpressas
                ? ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Nenhuma impressão contada e não impressa."))
                : ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Nenhuma impressão no histórico.")))
              << "\n";
        out().flush();
        return 0;
    }
    if (wanted) {
        // Everything the history knows of the print on that sheet.
        for (const QStringList& row : rows) {
            for (qsizetype i = 0; i < header.size(); ++i)
                out() << header[i] << ": " << Printable(row[i]) << "\n";
            out() << "\n";
        }
        out().flush();
        return 0;
    }
    // The table stays readable: the stamp and when the outcome came are for --id and --csv, and
    // why a print did not print for the list of those.
    QList<qsizetype> columns;
    // The bound leaves out the last column, the stamp. Of 15 columns i runs from 0 to 13; 13 is
    // skipped, and 12 too unless --nao-impressas is given, so the table has 12 columns, or 13 with
    // it.
    for (qsizetype i = 0; i + 1 < header.size(); ++i) {
        if (i != DesfechoEm && (i != Motivo || naoImpressas))
            columns.append(i);
    }
    QStringList shownHeader;
    for (const qsizetype i : columns)
        shownHeader.append(header[i]);
    QList<QStringList> shown;
    for (const QStringList& row : std::as_const(rows)) {
        QStringList cells;
        // The cut to a width happens only here, on copies; the --id and --csv output above uses
        // the full rows.
        for (const qsizetype i : columns)
            cells.append(Cell(row[i]));
        shown.append(cells);
    }
    PrintTable(shownHeader, shown);
    out().flush();
    return 0;
}

} // namespace

TCommand HistoryCommand()
{
    TCommand command;
    command.name = { QStringLiteral("history") };
    // true marks an option that takes a value; RunCommandLine refuses a value for the others.
    command.options = { { QStringLiteral("--id"), true }, { QStringLiteral("--record"), true },
        { QStringLiteral("--since"), true }, { QStringLiteral("--csv"), false },
        { QStringLiteral("--nao-impressas"), false }, { QStringLiteral("--separator"), true } };
    command.usesState = true;
    command.check = check;
    command.run = history;
    return command;
}
