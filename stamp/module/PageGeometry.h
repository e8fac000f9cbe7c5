#pragma once

// Where a page's stamp goes: the page's visible box, its turn and its unit, and the content
// that maps the stamp's form, drawn in points of the page as printed, onto the page's own space.

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <tuple>
#include <utility>

namespace vxstamp {

// Numbers as content streams take them: no exponent, at most four decimals.
std::string num(double value);

struct Rect {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    double width() const { return urx - llx; }
    double height() const { return ury - lly; }
};

QPDFObjectHandle rectangleOf(const Rect& r);

// What a page's stamp depends on: the visible box, the turn and the unit.
struct Geometry {
    Rect media;
    Rect box;
    int rotate = 0;
    double unit = 1;
    auto key() const { return std::make_tuple(box.llx, box.lly, box.urx, box.ury, rotate, unit); }
    // The page as printed, in points.
    std::pair<double, double> printed() const
    {
        const double w = box.width() * unit, h = box.height() * unit;
        return rotate % 180 ? std::make_pair(h, w) : std::make_pair(w, h);
    }
};

// The page's geometry (index counts from 0, for the message). A page without a usable MediaBox
// gets the size readers show it at, written into the page so that every reader of the job
// agrees; a box far beyond any paper throws Failure.
Geometry geometryOf(QPDFPageObjectHelper& page, int index);

// The stamp's content: the form named form, drawn in points of the page as printed, mapped onto
// the page's own space.
std::string stampContent(const Geometry& g, const std::string& form);

} // namespace vxstamp
