#pragma once

#include <QByteArray>
#include <QString>
#include <utility>

// A QR code's modules, row by row from the top, one byte each: non-zero is dark.
struct TQrSymbol {
    int width = 0; // modules a side; 0: none
    QByteArray modules;
    bool isNull() const { return width <= 0 || modules.size() != qsizetype(width) * width; }
};

// What is set on every page of a print: the stamp line along the bottom edge of the page as
// printed, the watermark across it, and a QR code of an address at the bottom right. All empty:
// the pages print as they are.
struct TPrintStamp {
    TPrintStamp() = default;
    TPrintStamp(QString line, QString watermark = {}, QString qr = {})
        : line(std::move(line))
        , watermark(std::move(watermark))
        , qr(std::move(qr))
    {
    }

    QString line;
    QString watermark;
    QString qr; // the code's address
    TQrSymbol symbol; // the code of qr, made by PrepareStampDrawing
    bool isEmpty() const { return line.isEmpty() && watermark.isEmpty() && qr.isEmpty(); }
};
