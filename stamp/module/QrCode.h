#pragma once

#include <string>

namespace vxstamp {

// The QR code of text at error correction level M, of version maxVersion at most: width times
// width bytes in modules (malloc'ed, the caller's to free), row by row from the top, non-zero for
// a dark module. Answers a VXSTAMP_* code; message says what failed.
int encodeQr(const char* text, int maxVersion, unsigned char*& modules, int& width, std::string& message);

} // namespace vxstamp
