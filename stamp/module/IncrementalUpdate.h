#pragma once

// Writing the stamped document: as an update appended to the document's own bytes where its
// structure allows, otherwise the whole document anew.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <string_view>
#include <vector>

namespace vxstamp {

// Where the document's last cross-reference section starts, and whether it is a stream; none
// when the end of the file does not say.
struct LastXref {
    long long offset = -1;
    bool stream = false;
};

LastXref lastXref(std::string_view file);

// Whether any object of the file lies in an object stream: a reader that takes those from the
// original table may not apply an update over them.
bool usesObjectStreams(QPDF& pdf);

// The changed and new objects as an update to append to the document: the document's own bytes
// stay as they are and are neither written again nor copied, which is most of the work of a full
// rewrite. Offsets count from the start of the document.
std::string appendedUpdate(
    std::string_view original, const LastXref& last, QPDF& pdf, std::vector<QPDFObjectHandle> objects);

// The whole document written anew, its own streams as they are, its encryption kept.
std::string rewrite(QPDF& pdf);

} // namespace vxstamp
