#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>

namespace vxstamp {

// The page's printable annotations drawn into the page for the job, as they look, and taken off
// it, so that the stamp drawn after them lies over them. Annotations without an appearance stay.
// Adds the appearances to xobjects under names of their own; answers their content and sets
// widgets when a form field was among them.
std::string flattenAnnotations(QPDFPageObjectHelper& page, int rotate, QPDFObjectHandle xobjects, bool& widgets);

} // namespace vxstamp
