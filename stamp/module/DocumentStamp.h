#pragma once

#include "vxstamp.h"

#include <qpdf/QPDF.hh>
#include <string>
#include <string_view>

namespace vxstamp {

struct Stamped {
    std::string bytes;
    bool appended = false; // bytes follow the original's
    int annotationsLeftOut = 0; // pages stamped without the annotations readers refuse
};

// Stamps every page of pdf (read from original) with the overlay the callback draws: each page's
// own content confined, its printable annotations drawn under the stamp, the stamp's form over
// all. Written as an update to original where that is sound, otherwise anew. Throws Failure, or
// qpdf's exceptions for what it cannot read.
Stamped stampDocument(std::string_view original, QPDF& pdf, vxstamp_overlay_fn overlay, void* context);

} // namespace vxstamp
