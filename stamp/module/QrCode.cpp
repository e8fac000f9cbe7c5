#include "QrCode.h"

#include "vxstamp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <qrencode.h>

namespace vxstamp {

int encodeQr(const char* text, int maxVersion, unsigned char*& modules, int& width, std::string& message)
{
    errno = 0;
    QRcode* code = QRcode_encodeString8bit(text ? text : "", 0, QR_ECLEVEL_M);
    if (!code) {
        const int error = errno;
        message = error == ERANGE ? "too long" : std::strerror(error);
        return error == ERANGE ? VXSTAMP_ERR_TOO_LONG : VXSTAMP_ERR_OTHER;
    }
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> owned(code, QRcode_free);
    if (code->version > maxVersion) {
        message = "too long";
        return VXSTAMP_ERR_TOO_LONG;
    }
    const size_t count = size_t(code->width) * size_t(code->width);
    unsigned char* dark = static_cast<unsigned char*>(std::malloc(count));
    if (!dark) {
        message = "out of memory";
        return VXSTAMP_ERR_OTHER;
    }
    for (size_t i = 0; i < count; ++i)
        dark[i] = code->data[i] & 1;
    modules = dark;
    width = code->width;
    return VXSTAMP_OK;
}

} // namespace vxstamp
