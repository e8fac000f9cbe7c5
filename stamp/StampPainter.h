#pragma once

#include "PrintStamp.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

// Draws the stamp over a page drawn into target (the painter's coordinates), the page being
// pagePoints in size as printed: the same place, size and look as the PDF overlay gives.
void DrawPrintStamp(QPainter& painter, const QRectF& target, QSizeF pagePoints, const TPrintStamp& stamp);
