/*
 * Builds the progress line for a download or for a hand-over to the printer. Both public functions
 * pass their own translated lead-in to progresso, which picks a unit and appends the amounts in
 * Brazilian number format.
 */
#include "DownloadStatusText.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

struct Unidade {
    double bytes;
    const char* nome;
};

// The unit that suits the larger of the two amounts.
Unidade unidadePara(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return { 1024.0 * 1024.0, "MB" };
    if (bytes >= 1024)
        return { 1024.0, "KB" };
    return { 1.0, "bytes" };
}

QString quantidade(qint64 bytes, const Unidade& unidade)
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // The 1.0 is the very literal unidadePara returned, so the exact comparison holds; whole bytes
    // are shown without a decimal.
    if (unidade.bytes == 1.0)
        return brasil.toString(bytes);
    return brasil.toString(double(bytes) / unidade.bytes, 'f', 1);
}

} // namespace

namespace {

QString progresso(const QString& inicio, qint64 recebidos, qint64 total)
{
    if (total > 0) {
        // The total sets the unit for both amounts: 524288 of 2097152 bytes reads "0,5 de 2,0 MB".
        const Unidade unidade = unidadePara(total);
        return inicio
            + QCoreApplication::translate("DownloadStatusText", "%1 de %2 %3")
                  .arg(quantidade(recebidos, unidade), quantidade(total, unidade),
                      QLatin1String(unidade.nome));
    }
    // With a total of zero or less, the unit follows the amount so far and changes as it grows.
    const Unidade unidade = unidadePara(recebidos);
    return inicio + QStringLiteral("%1 %2").arg(quantidade(recebidos, unidade), QLatin1String(unidade.nome));
}

} // namespace

QString TextoProgressoDownload(qint64 recebidos, qint64 total)
{
    return progresso(QCoreApplication::translate(
                         "DownloadStatusText", "Aguarde, carregando documento para impressão ... "),
        recebidos, total);
}

QString TextoProgressoEnvio(qint64 enviados, qint64 total)
{
    return progresso(QCoreApplication::translate("DownloadStatusText", "Enviando para a impressora ... "),
        enviados, total);
}
