/*
 * Scales designed sizes by the screen's logical density: a 96 dpi design at 144 dpi has factor
 * 1.5, so 10 pixels become 15.
 */
#include "DesignScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

TDesignScale::TDesignScale(double designDpi)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    FFactor = (screen ? screen->logicalDotsPerInch() : 96.0) / designDpi;
}

int TDesignScale::px(int designPixels) const
{
    return qRound(designPixels * FFactor);
}

QFont TDesignScale::tahoma(int designPixels, bool bold) const
{
    QFont font(QStringLiteral("Tahoma"));
    // QFont needs a pixel size above zero.
    font.setPixelSize(qMax(1, px(designPixels)));
    font.setBold(bold);
    return font;
}
