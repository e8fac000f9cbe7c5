// journal and journal forget: the prints the service has not counted yet.
#include "AccountCommands.h"
#include "Commands.h"
#include "JournalFile.h"
#include "PrintHistory.h"
#include "PrintRecords.h"
#include "ToolOutput.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTextStream>

namespace {

// Fixed keys for the JSON output, left untranslated so that scripts can compare them. The tests
// run in the same order as in situacao(), so that both outputs agree on an entry.
QString situacaoChave(const TImpressaoPendente& e)
{
    if (e.RecusadaPeloServico())
        return QStringLiteral("recusada");
    if (e.AguardaLogin())
        return QStringLiteral("aguardando_login");
    return QStringLiteral("aguardando");
}

QString situacao(const TImpressaoPendente& e)
{
    if (e.RecusadaPeloServico())
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "recusada pelo serviço"));
    if (e.AguardaLogin())
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "aguardando novo login"));
    return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "aguardando registro"));
}

// What the last attempt brought, for people: the status and text of the answer when there was one,
// otherwise a phrase for how the attempt ended.
QString ultimaResposta(const TImpressaoPendente& e)
{
    if (e.ultimaTentativa == TRegistroImpressao::Recusada
        || e.ultimaTentativa == TRegistroImpressao::ErroServidor) {
        // trimmed drops the space left when the answer had no text: status 409 alone gives "409",
        // not "409 ". Without a status the switch below finds the words.
        if (e.ultimaResposta.status != 0)
            return QStringLiteral("%1 %2").arg(e.ultimaResposta.status).arg(e.ultimaResposta.texto).trimmed();
    }
    switch (e.ultimaTentativa) {
    case TRegistroImpressao::NaoEnviada:
        // Never tried is not a failure, so the cell stays empty; after one or more attempts the
        // same value means that the service was not reached.
        return e.tentativas == 0 ? QString()
                                 : ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "não chegou ao serviço"));
    case TRegistroImpressao::SemResposta:
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "sem resposta"));
    case TRegistroImpressao::ErroServidor:
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "erro do serviço"));
    default:
        return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "recusada"));
    }
}

QJsonObject journalJson(const TImpressaoPendente& e, const QString& documento)
{
    QJsonObject o { { QStringLiteral("id"), e.impressao.id },
        { QStringLiteral("id_doc_ctrl_usr"), e.idDocCtrlUsr }, { QStringLiteral("documento"), documento },
        { QStringLiteral("impressa_em"), e.impressao.feitaEm.toUTC().toString(Qt::ISODate) },
        { QStringLiteral("base_url"), e.dono.baseUrl }, { QStringLiteral("id_empresa"), e.dono.idEmpresa },
        { QStringLiteral("usuario"), e.dono.usuario },
        { QStringLiteral("impressora"), e.impressao.impressora },
        { QStringLiteral("paginas"), e.impressao.paginas }, { QStringLiteral("copias"), e.impressao.copias },
        { QStringLiteral("tentativas"), e.tentativas }, { QStringLiteral("situacao"), situacaoChave(e) } };
    // The keys about the last attempt are left out when there is nothing to tell, so a reader of
    // the JSON must expect them to be missing.
    if (e.ultimaTentativaEm.isValid())
        o.insert(QStringLiteral("ultima_tentativa_em"), e.ultimaTentativaEm.toUTC().toString(Qt::ISODate));
    if (e.ultimaResposta.status != 0) {
        o.insert(QStringLiteral("ultimo_status"), e.ultimaResposta.status);
        o.insert(QStringLiteral("ultima_resposta"), e.ultimaResposta.texto);
    }
    return o;
}

// Damaged entries are reported, but the readable ones are still returned; only an error reading
// the file gives none, with the message already shown and status set. A caller that must not work
// with a damaged journal has to look at danos itself, as forget does.
std::optional<TJournalRead> readJournal(const TAccountFiles& files, int& status)
{
    TJournalRead diario = ReadJournal(files.journal);
    ReportDamage(diario.danos);
    if (!diario.erro.isEmpty()) {
        status = AccountFailure(
            ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "o arquivo \"%1\" não pôde ser lido: %2"))
                .arg(QDir::toNativeSeparators(files.journal), diario.erro));
        return std::nullopt;
    }
    return diario;
}

int listJournal(const TToolContext& context, const TArguments& arguments)
{
    int status = 0;
    const std::optional<TAccountFiles> files = OpenAccount(context, status);
    if (!files)
        return status;
    const std::optional<TJournalRead> diario = readJournal(*files, status);
    if (!diario)
        return status;
    const THistorico historico = ReadHistory(files->history);
    // The documents' titles are taken from the history, by id in lower case. A print the history
    // does not know gets an empty title, and nothing else about its entry changes.
    QHash<QString, QString> documentos;
    for (const QJsonObject& linha : historico.impressoes)
        documentos.insert(
            linha.value(QLatin1String("id")).toString().toLower(), FieldText(linha, "documento"));
    const auto documento
        = [&](const TImpressaoPendente& e) { return documentos.value(e.impressao.id.toLower()); };
    // Comes before the test for an empty journal, so that a script gets a valid empty array and
    // not a sentence.
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonArray array;
        for (const TImpressaoPendente& e : diario->impressoes)
            array.append(journalJson(e, documento(e)));
        out() << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
        out().flush();
        return 0;
    }
    if (diario->impressoes.isEmpty()) {
        out() << ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Nenhuma impressão aguardando registro em %1."))
                     .arg(QDir::toNativeSeparators(files->journal))
              << "\n";
        out().flush();
        return 0;
    }
    QList<QStringList> rows;
    // The id is not passed through Cell, so it stays whole and can be copied into journal forget.
    for (const TImpressaoPendente& e : diario->impressoes)
        rows.append({ e.impressao.id, QString::number(e.idDocCtrlUsr), Cell(documento(e)),
            LocalTime(e.impressao.feitaEm), QString::number(e.tentativas), situacao(e),
            Cell(ultimaResposta(e)) });
    PrintTable({ ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "ID")),
                   ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Registro")),
                   ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Documento")),
                   ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Feita em")),
                   ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Tentativas")),
                   ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Situação")),
                   ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Última resposta")) },
        rows);
    out().flush();
    return 0;
}

bool confirmed(const TImpressaoPendente& e)
{
    // The time and the answer go into one arg call, which fills both places at once: a "%4" inside
    // either text is not taken for a place to fill.
    out() << ToolText(QT_TRANSLATE_NOOP("TSettingsTool",
                          "Impressão %1 do registro %2, feita em %3, recusada pelo serviço: %4"))
                 .arg(e.impressao.id)
                 .arg(e.idDocCtrlUsr)
                 .arg(LocalTime(e.impressao.feitaEm), Printable(ultimaResposta(e)))
          << "\n"
          << ToolText(QT_TRANSLATE_NOOP(
                 "TSettingsTool", "Remover do diário? O serviço não contará esta impressão. [s/N] "));
    // The question does not end in a line break, so it must be flushed to be seen before the tool
    // waits for the answer.
    out().flush();
    QTextStream in(stdin);
    // At the end of input, as when nothing is connected to stdin, the line is empty and counts as
    // no. Only the four words below mean yes.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == u"s" || answer == u"sim" || answer == u"y" || answer == u"yes";
}

// Removes one refused print from the journal and notes it in the history. The steps go from
// looking to changing: find exactly one print, see that it was refused, ask, remove it under the
// lock, write the note. Each failure before the removal leaves the journal as it was.
int forget(const TToolContext& context, const TArguments& arguments)
{
    // JournalForgetCommand's check has made sure that there is exactly one word and that IdWanted
    // accepts it; without that, first() and the dereference would be invalid.
    const QString wanted = *IdWanted(arguments.words.first());
    // Taken before OpenAccount, which works as the folder's owner when root runs the tool, so the
    // name for the note is settled before that.
    const QString who = WhoRuns();
    int status = 0;
    const std::optional<TAccountFiles> files = OpenAccount(context, status);
    if (!files)
        return status;
    const std::optional<TJournalRead> diario = readJournal(*files, status);
    if (!diario)
        return status;
    // The program sets a damaged journal aside when it changes it: that is its own to do.
    if (!diario->danos.isEmpty())
        return AccountFailure(ToolText(
            QT_TRANSLATE_NOOP("TSettingsTool", "o diário tem entradas danificadas; nada foi removido")));
    // All matches are collected, not just the first: 8 characters can fit two prints, and then
    // nothing is removed until the whole id is given.
    QList<TImpressaoPendente> found;
    for (const TImpressaoPendente& e : diario->impressoes) {
        if (IdMatches(e.impressao.id, wanted))
            found.append(e);
    }
    if (found.isEmpty())
        return AccountFailure(
            ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "nenhuma impressão %1 no diário")).arg(wanted));
    if (found.size() > 1)
        return AccountFailure(
            ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "%1 impressões começam com %2; dê o id inteiro"))
                .arg(found.size())
                .arg(wanted));
    // A copy, since the messages and the note still need its values after the entry has left the
    // journal.
    const TImpressaoPendente print = found.first();
    // A print that still waits may yet be counted; taking it out would lose it. --yes does not get
    // past this test, it only skips the question.
    if (!print.RecusadaPeloServico())
        return AccountFailure(
            ToolText(QT_TRANSLATE_NOOP("TSettingsTool",
                         "a impressão %1 aguarda registro no serviço e não foi recusada; ela "
                         "não é removida"))
                .arg(print.impressao.id));
    if (!arguments.has(QStringLiteral("--yes")) && !confirmed(print)) {
        out() << ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "Nada foi removido.")) << "\n";
        out().flush();
        return kFailExit;
    }

    // Under the lock the program takes: a client sending it meanwhile may have had it counted.
    TJournalFile file(files->journal);
    bool removed = false;
    // diario was read earlier, and the question may have been open for a long time, so the entry
    // is looked up again in the list as it is now. The callback answers whether it changed the
    // list.
    const bool written = file.Alterar([&](TJournalEntries& entries) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // Both conditions are needed: the print may have gone meanwhile, or may no longer
            // stand as refused. The id is compared whole, as the short form was resolved above.
            if (entries[i].dados.impressao.id == print.impressao.id
                && entries[i].dados.RecusadaPeloServico()) {
                entries.removeAt(i);
                removed = true;
                // Leaves at once, as removeAt has shifted the entries after i.
                return true;
            }
        }
        return false;
    });
    // When removed is true the entry was taken out of the list but the file could not be written,
    // so the message gives the reason from the file.
    if (!written || !removed) {
        const QString why = file.RetirarMensagem();
        return AccountFailure(removed
                ? ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "o diário não pôde ser gravado: %1")).arg(why)
                : ToolText(QT_TRANSLATE_NOOP("TSettingsTool",
                               "a impressão %1 mudou no diário enquanto isso; nada foi removido"))
                      .arg(print.impressao.id));
    }

    const QDateTime now = QDateTime::currentDateTime();
    // historySituation shows "por" and "em" of this note, found by the id; renaming those keys
    // would empty its text for removed prints.
    const QJsonObject note { { QStringLiteral("id"), print.impressao.id },
        { QStringLiteral("evento"), QStringLiteral("removida_do_diario") },
        { QStringLiteral("em"), now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate) },
        { QStringLiteral("por"), who }, { QStringLiteral("estacao"), QSysInfo::machineHostName() },
        { QStringLiteral("id_doc_ctrl_usr"), print.idDocCtrlUsr },
        { QStringLiteral("impressa_em"), print.impressao.feitaEm.toUTC().toString(Qt::ISODate) },
        { QStringLiteral("ultimo_status"), print.ultimaResposta.status },
        { QStringLiteral("ultima_resposta"), print.ultimaResposta.texto } };
    // The note is written only after the journal, so the history never tells of a removal that
    // failed. The compact form has no line breaks, which keeps the note on one line.
    const QString erro
        = TPrintHistory(files->history).AppendLine(QJsonDocument(note).toJson(QJsonDocument::Compact));
    // The removal stands even if the note fails. The message says so and the status is a failure,
    // as history would otherwise have nothing to show that the print was removed.
    if (!erro.isEmpty())
        return AccountFailure(
            ToolText(QT_TRANSLATE_NOOP("TSettingsTool",
                         "a impressão %1 foi removida do diário, mas o histórico não pôde ser "
                         "gravado: %2"))
                .arg(print.impressao.id, erro));
    out() << ToolText(QT_TRANSLATE_NOOP("TSettingsTool",
                          "Impressão %1 removida do diário; o histórico registra a remoção."))
                 .arg(print.impressao.id)
          << "\n";
    out().flush();
    return 0;
}

} // namespace

TCommand JournalCommand()
{
    TCommand command;
    command.name = { QStringLiteral("journal") };
    command.options = { { QStringLiteral("--json"), false } };
    command.usesState = true;
    // The lambda captures nothing, which is what lets it be stored in check, a plain function
    // pointer.
    command.check = [](const TArguments& arguments) {
        return arguments.words.isEmpty()
            ? QString()
            : ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "journal não conhece \"%1\""))
                  .arg(Printable(arguments.words.first()));
    };
    command.run = listJournal;
    return command;
}

TCommand JournalForgetCommand()
{
    TCommand command;
    // Two words: RunCommandLine picks this command over journal when forget directly follows it.
    command.name = { QStringLiteral("journal"), QStringLiteral("forget") };
    command.options = { { QStringLiteral("--yes"), false } };
    command.usesState = true;
    command.check = [](const TArguments& arguments) {
        // forget() depends on both tests here: it reads the first word and dereferences its
        // IdWanted without looking again.
        if (arguments.words.size() != 1)
            return ToolText(QT_TRANSLATE_NOOP("TSettingsTool", "journal forget precisa de um id"));
        if (!IdWanted(arguments.words.first()))
            return ToolText(QT_TRANSLATE_NOOP("TSettingsTool",
                "o id da impressão é o da folha, inteiro ou os seus 8 primeiros caracteres"));
        return QString();
    };
    command.run = forget;
    return command;
}
