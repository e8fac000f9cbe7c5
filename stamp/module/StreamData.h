#pragma once

// A stream's bytes for the stamp: read decoded, stored deflated.

#include <qpdf/QPDFObjectHandle.hh>
#include <string>

namespace vxstamp {

// The stream decoded; what cannot be decoded is kept as far as it was, as a reader draws that
// much of it too.
std::string streamText(QPDFObjectHandle stream);

// The stream's data stored deflated (a form made from an overlay page holds its content
// uncompressed).
void deflate(QPDFObjectHandle stream);

} // namespace vxstamp
