#pragma once

// Where the stamp line, the QR code and the watermark go on a page, for the painter code that
// draws both the PDF overlay and the drawn pages. Page coordinates in points as the page is
// printed (its own rotation applied), origin at the bottom left, y up.

#include <algorithm>
#include <cmath>

namespace stamp {

inline constexpr double LineFontSize = 7; // small type, shrunk further when the line is long
inline constexpr double SideMargin = 18;
inline constexpr double BottomMargin = 8;
// Of the font size: the ink below the baseline and the height of capitals with accents.
inline constexpr double Descent = 0.22;
inline constexpr double Ascent = 0.93;
inline constexpr double CapHeight = 0.72;
// The watermark: the outlines of its letters in light grey over the page, so little of the page
// is covered. Not transparency: print paths through PostScript turn pages with transparency into
// images.
inline constexpr double WatermarkGrey = 0.7;
inline constexpr double WatermarkStroke = 0.02; // of the font size
// Under the grey outline, a white one this much wider: nothing on white paper, and on dark or
// mid-grey grounds (a photograph, a full-page shading) the letters stand out all the same.
inline constexpr double WatermarkHalo = 2.5; // of the stroke

// The stamp line and the code lie on one opaque white plate drawn after the page's content,
// their backings grown by this margin: they read the same on any ground, in colour or grey. It
// covers only the stamp's band at the bottom.
inline constexpr double PlateMargin = 1.5;

// The code: the symbol QrWidth wide (12.7 mm, which a phone reads at 30 cm), its modules no
// smaller than QrMinModule, on a white quiet zone of QrQuietModules, at the bottom right; the
// line keeps QrGap away from it.
inline constexpr double QrWidth = 36;
inline constexpr double QrMinModule = 0.75;
inline constexpr int QrQuietModules = 4;
inline constexpr double QrGap = 4;

struct QrLayout {
    double module = 0; // side of one module
    double x = 0, y = 0; // bottom left of the white square, quiet zone included
    double side = 0; // of that square; 0: no code
    double symbolX() const { return x + QrQuietModules * module; }
    double symbolTop() const { return y + side - QrQuietModules * module; }
};

// modules is the symbol's width in modules; none for 0.
inline QrLayout layoutQr(double pageWidth, double /*pageHeight*/, int modules)
{
    QrLayout q;
    if (modules <= 0)
        return q;
    q.module = std::max(QrWidth / modules, QrMinModule);
    q.side = (modules + 2 * QrQuietModules) * q.module;
    q.x = pageWidth - SideMargin - q.side;
    q.y = BottomMargin;
    return q;
}

struct LineLayout {
    double fontSize = 0;
    double x = 0; // start of the baseline
    double baseline = 0;
    // The white backing behind the text.
    double boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
};

// widthAt1 is the line's advance at a font size of 1. The line is centred along the bottom edge
// and shrunk until it fits between the side margins, so none of it is cut off; beside a code
// (qr.side > 0) it is centred in the room left of it.
inline LineLayout layoutLine(
    double pageWidth, double /*pageHeight*/, double widthAt1, const QrLayout& qr = {})
{
    LineLayout l;
    double room = std::max(pageWidth - 2 * SideMargin, pageWidth * 0.8);
    const double left = (pageWidth - room) / 2;
    if (qr.side > 0)
        room = std::max(std::min(room, qr.x - QrGap - left), 1.0);
    l.fontSize = LineFontSize;
    if (widthAt1 > 0 && widthAt1 * l.fontSize > room)
        l.fontSize = room / widthAt1;
    const double width = widthAt1 * l.fontSize;
    const double pad = l.fontSize * 0.25;
    l.x = left + (room - width) / 2;
    l.boxX = l.x - pad;
    l.boxY = BottomMargin;
    l.boxWidth = width + 2 * pad;
    l.boxHeight = l.fontSize * (Ascent + Descent) + 2 * pad;
    l.baseline = l.boxY + pad + l.fontSize * Descent;
    return l;
}

struct WatermarkLayout {
    double fontSize = 0;
    double angle = 0; // radians, counter-clockwise from the bottom edge
    // Start of the baseline, before the turn, relative to the page's centre.
    double x = 0, y = 0;
};

// Along the diagonal from bottom left to top right, centred, about 60 % of its length.
inline WatermarkLayout layoutWatermark(double pageWidth, double pageHeight, double widthAt1)
{
    WatermarkLayout w;
    const double diagonal = std::hypot(pageWidth, pageHeight);
    w.angle = std::atan2(pageHeight, pageWidth);
    w.fontSize = widthAt1 > 0 ? 0.6 * diagonal / widthAt1 : 0;
    w.fontSize = std::min(w.fontSize, std::min(pageWidth, pageHeight) / 4);
    w.x = -widthAt1 * w.fontSize / 2;
    w.y = -CapHeight * w.fontSize / 2;
    return w;
}

} // namespace stamp
