#pragma once

#include <cstdint>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

namespace vxstamp {

// For each page (its content streams), whether its content draws in place (drawsInPlace). The
// pages' bytes are taken out in batches, and inflated and read by a few threads at once: a long
// document of text has megabytes of content, read on every print.
std::vector<uint8_t> contentsInPlace(const std::vector<std::vector<QPDFObjectHandle>>& pages);

} // namespace vxstamp
