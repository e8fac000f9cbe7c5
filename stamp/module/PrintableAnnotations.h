#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>

namespace vxstamp {

// Whether the page's /Annots is what readers refuse the page for: not an array, or far more
// annotations than any real page carries (poppler refuses over 10,000). Such annotations are
// taken off the page; they would not print anyway unless printable.
bool leaveOutRefusedAnnotations(QPDFPageObjectHelper& page);

// The page's printable annotations drawn into the page for the job, as they look, and taken off
// it, so that the stamp drawn after them lies over them. Annotations without an appearance stay.
// Adds the appearances to xobjects under names of their own; answers their content and sets
// widgets when a form field was among them.
std::string flattenAnnotations(QPDFPageObjectHelper& page, int rotate, QPDFObjectHandle xobjects, bool& widgets);

} // namespace vxstamp
