/*
 * Starts a print's record with a random UUID and the UTC time.
 */
#include "Impressao.h"

#include <QUuid>

TImpressao TImpressao::Nova()
{
    TImpressao impressao;
    impressao.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    impressao.feitaEm = QDateTime::currentDateTimeUtc();
    return impressao;
}
