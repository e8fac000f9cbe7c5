/*
 * Works out which printed jobs have no recorded ending. One pass indexes the outcome lines by id,
 * and a second goes over the same lines and keeps the prints absent from that index.
 */
#include "PrintOutcomes.h"

QHash<QString, QJsonObject> DesfechosPorId(const QList<QJsonObject>& linhas)
{
    QHash<QString, QJsonObject> desfechos;
    for (const QJsonObject& linha : linhas) {
        if (linha.value(QLatin1String("evento")).toString() == u"desfecho")
            desfechos.insert(linha.value(QLatin1String("id")).toString().toLower(), linha);
    }
    return desfechos;
}

QList<TImpressaoAberta> ImpressoesAbertas(const QList<QJsonObject>& linhas)
{
    const QHash<QString, QJsonObject> desfechos = DesfechosPorId(linhas);
    QList<TImpressaoAberta> abertas;
    for (const QJsonObject& linha : linhas) {
        // A line with an evento key, whatever its value, tells of an event and is not itself a
        // print.
        if (linha.contains(QLatin1String("evento")))
            continue;
        const int trabalho = linha.value(QLatin1String("trabalho")).toInt();
        const QString id = linha.value(QLatin1String("id")).toString();
        // A missing or non-numeric job number reads as 0, so such a print is left out. The id is
        // lowered to match the index keys.
        if (trabalho <= 0 || id.isEmpty() || desfechos.contains(id.toLower()))
            continue;
        abertas.append({ id, linha.value(QLatin1String("impressora")).toString(), trabalho,
            QDateTime::fromString(linha.value(QLatin1String("impressa_em")).toString(), Qt::ISODate) });
    }
    return abertas;
}
