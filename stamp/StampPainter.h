#pragma once

#include "PrintStamp.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

// Draws the stamp over a page drawn into target (the painter's coordinates), the page being
// pagePoints in size as printed. The PDF overlay is made with it too, so both print the same. A
// stamp with a QR address draws its code only once PrepareStampDrawing made its symbol.
void DrawPrintStamp(QPainter& painter, const QRectF& target, QSizeF pagePoints, const TPrintStamp& stamp);
