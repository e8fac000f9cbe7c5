/*
 * Works out how a page is shown and where the stamp goes on it. geometryOf gathers box, turn and
 * unit, replacing unusable values with defaults, and stampContent turns them into the operators
 * that draw a form upright on the page as seen.
 */
#include "PageGeometry.h"

#include "StampFailure.h"
#include "vxstamp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vxstamp {

namespace {

bool rectOf(QPDFObjectHandle h, Rect& out)
{
    if (!h.isRectangle())
        return false;
    const auto r = h.getArrayAsRectangle();
    // Far beyond any paper (the format's own limit is 14400 units): a damaged box.
    for (const double v : { r.llx, r.lly, r.urx, r.ury })
        if (!std::isfinite(v) || std::abs(v) > 1e7)
            return false;
    // Corners may come in either order: 612 792 0 0 becomes 0 0 612 792. A box without area is
    // refused.
    out = { std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury) };
    return out.width() > 0 && out.height() > 0;
}

// What readers show a page without a usable size as.
constexpr Rect UsLetter { 0, 0, 612, 792 };

// Tells an absurd box, which fails the page, from a missing or malformed one, which gets a default
// size.
bool beyondPaper(QPDFObjectHandle h)
{
    if (!h.isRectangle())
        return false;
    const auto r = h.getArrayAsRectangle();
    for (const double v : { r.llx, r.lly, r.urx, r.ury })
        if (!std::isfinite(v) || std::abs(v) > 1e7)
            return true;
    return false;
}

} // namespace

std::string num(double value)
{
    // Without this a tiny negative value would end up as "-0".
    if (std::abs(value) < 0.00005)
        return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string out = text;
    // Stops at the point at the latest, so 100.0000 becomes 100 and not 1.
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out;
}

QPDFObjectHandle rectangleOf(const Rect& r)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(r.llx, r.lly, r.urx, r.ury));
}

Geometry geometryOf(QPDFPageObjectHelper& page, int index)
{
    Geometry g;
    const QPDFObjectHandle mediaBox = page.getAttribute("/MediaBox", false);
    if (beyondPaper(mediaBox))
        throw Failure(
            VXSTAMP_ERR_PAGE, "page " + std::to_string(index + 1) + " has no valid size (MediaBox)");
    if (!rectOf(mediaBox, g.media)) {
        g.media = UsLetter;
        // Written to the page too, so that readers use the size the stamp is placed by.
        page.getObjectHandle().replaceKey("/MediaBox", rectangleOf(g.media));
    }
    g.box = g.media;
    Rect crop;
    if (rectOf(page.getAttribute("/CropBox", false), crop)) {
        // Only the part of the crop box inside the media box shows; if they do not overlap, the
        // media box stays.
        const Rect both { std::max(g.media.llx, crop.llx), std::max(g.media.lly, crop.lly),
            std::min(g.media.urx, crop.urx), std::min(g.media.ury, crop.ury) };
        if (both.width() > 0 && both.height() > 0)
            g.box = both;
    }
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    if (rotate.isNumber()) {
        const long long turn = std::llround(rotate.getNumericValue());
        // Brings negative and large turns into 0 to 359: -90 gives 270, 450 gives 90.
        g.rotate = int(((turn % 360) + 360) % 360);
        if (g.rotate % 90 != 0)
            g.rotate = 0;
    }
    QPDFObjectHandle unit = page.getObjectHandle().getKey("/UserUnit");
    if (unit.isNumber() && unit.getNumericValue() >= 0.01 && unit.getNumericValue() <= 1000)
        g.unit = unit.getNumericValue();
    return g;
}

std::string stampContent(const Geometry& g, const std::string& form)
{
    const Rect& b = g.box;
    std::string cm;
    // Each matrix puts the form's origin at the corner that shows at the lower left. At 90 in a
    // 612 by 792 box, form point (100, 20) lands on (592, 100).
    switch (g.rotate) {
    case 90:
        cm = "0 1 -1 0 " + num(b.urx) + ' ' + num(b.lly);
        break;
    case 180:
        cm = "-1 0 0 -1 " + num(b.urx) + ' ' + num(b.ury);
        break;
    case 270:
        cm = "0 -1 1 0 " + num(b.llx) + ' ' + num(b.ury);
        break;
    default:
        cm = "1 0 0 1 " + num(b.llx) + ' ' + num(b.lly);
    }
    std::string out = "q\n" + cm + " cm\n";
    // Cancels the page's unit so the stamp keeps its size: a unit of 2 scales the form by 0.5.
    // Coming after the placement, it leaves the corner where it is.
    if (g.unit != 1)
        out += num(1 / g.unit) + " 0 0 " + num(1 / g.unit) + " 0 0 cm\n";
    return out + form + " Do\nQ\n";
}

} // namespace vxstamp
