/*
 * Puts together the sentences shown to the user about the prints in the journal. Its functions
 * keep no state: each picks a translated pattern, fills in what the caller passes and returns the
 * text. TJournalSender takes its refusal notice from here, while the journal file messages take
 * the reason as ready-made words.
 */
#include "JournalTexts.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

QString TJournalTexts::Situacao(int aguardando, int aguardandoLogin, int recusadas)
{
    // The texts as written are the forms for one print; the catalogues hold every count's form,
    // the texts as written included (vexloged_plurals, loaded where no language's applies).
    QStringList partes;
    // Each count is tested on its own, so a zero leaves neither a part nor a stray separator:
    // counts 2, 0 and 1 give two parts joined by one "; ". The count goes in as tr's third
    // argument, which fills %n and picks the plural form.
    if (aguardando > 0)
        partes.append(tr("%n impressão aguardando registro no serviço", nullptr, aguardando));
    if (aguardandoLogin > 0)
        partes.append(
            tr("%n impressão aguardando novo login para registro no serviço", nullptr, aguardandoLogin));
    if (recusadas > 0)
        partes.append(tr("%n impressão recusada pelo serviço", nullptr, recusadas));
    return partes.join(QStringLiteral("; "));
}

QString TJournalTexts::Recusa(int registro, const QDateTime& feitaEm, int status)
{
    // The time is turned to local before formatting, since callers may hold it in UTC.
    return tr("O serviço se recusou a contar uma impressão do registro %1, feita em %2 (resposta %3). "
              "A folha já foi impressa e a impressão continua anotada nesta estação; avise o "
              "administrador do sistema.")
        .arg(registro)
        .arg(QLocale().toString(feitaEm.toLocalTime(), QLocale::ShortFormat))
        .arg(status);
}

QString TJournalTexts::FormatoDesconhecido()
{
    return tr("formato desconhecido");
}

QString TJournalTexts::Guardado(const QString& caminho, const QString& motivo, const QString& guardado)
{
    // One arg call fills the three markers in a single pass. Chained calls would search the text
    // already inserted, so a folder named "a%2b" would receive the reason in its middle.
    return tr("O arquivo de impressões aguardando registro \"%1\" não pôde ser lido (%2) "
              "e foi guardado como \"%3\". As impressões anotadas nele não foram "
              "enviadas ao serviço; entregue esse arquivo ao administrador.")
        .arg(QDir::toNativeSeparators(caminho), motivo, QDir::toNativeSeparators(guardado));
}

QString TJournalTexts::Intocado(const QString& caminho, const QString& motivo)
{
    // Both texts go into one arg call for the same reason as in Guardado: a path may itself
    // contain "%2".
    return tr("O arquivo de impressões aguardando registro \"%1\" não pôde ser lido (%2) "
              "nem guardado com outro nome. Ele não será alterado; as impressões desta "
              "sessão que o serviço não confirmar não ficarão anotadas.")
        .arg(QDir::toNativeSeparators(caminho), motivo);
}

QString TJournalTexts::NaoGravado(const QString& caminho, const QString& motivo)
{
    return tr("Não foi possível gravar o arquivo de impressões aguardando registro "
              "\"%1\": %2. As impressões não confirmadas pelo serviço ficam anotadas "
              "só até o programa ser fechado.")
        .arg(QDir::toNativeSeparators(caminho), motivo);
}
