#include "GEDDocumento.h"

#include "VexloError.h"

#include <QString>

bool AbrirPDFDocumento(int, int, bool, bool, QIODevice*)
{
    throw VexloError(QStringLiteral("The document print window is not built yet"));
}
