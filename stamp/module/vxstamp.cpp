// The stamp module's C interface (vxstamp.h): no exception crosses it.
#include "vxstamp.h"

#include "DocumentStamp.h"
#include "QrCode.h"
#include "StampFailure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <qpdf/QPDFExc.hh>
#include <string>

namespace {

void setMessage(char* message, size_t size, const std::string& text)
{
    if (!message || size == 0)
        return;
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
}

} // namespace

extern "C" int vxstamp_apply(const void* pdf, size_t size, vxstamp_overlay_fn overlay, void* context,
    void** out, size_t* out_size, int* appended, int* annotations_left_out, char* message,
    size_t message_size)
{
    *out = nullptr;
    *out_size = 0;
    *appended = 0;
    *annotations_left_out = 0;
    setMessage(message, message_size, std::string());
    bool reading = true;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("document", static_cast<const char*>(pdf), size, "");
        reading = false;
        const vxstamp::Stamped stamped = vxstamp::stampDocument(
            std::string_view(static_cast<const char*>(pdf), size), document, overlay, context);
        void* copy = std::malloc(stamped.bytes.size());
        if (!copy)
            throw vxstamp::Failure(VXSTAMP_ERR_OTHER, "out of memory");
        std::memcpy(copy, stamped.bytes.data(), stamped.bytes.size());
        *out = copy;
        *out_size = stamped.bytes.size();
        *appended = stamped.appended;
        *annotations_left_out = stamped.annotationsLeftOut;
        return VXSTAMP_OK;
    } catch (const vxstamp::Failure& e) {
        setMessage(message, message_size, e.what());
        return e.code;
    } catch (const QPDFExc& e) {
        setMessage(message, message_size, e.getMessageDetail());
        if (e.getErrorCode() == qpdf_e_password)
            return VXSTAMP_ERR_PASSWORD;
        return reading ? VXSTAMP_ERR_FORMAT : VXSTAMP_ERR_OTHER;
    } catch (const std::exception& e) {
        setMessage(message, message_size, e.what());
        return reading ? VXSTAMP_ERR_FORMAT : VXSTAMP_ERR_OTHER;
    } catch (...) {
        setMessage(message, message_size, "unknown error");
        return VXSTAMP_ERR_OTHER;
    }
}

extern "C" int vxstamp_qr(
    const char* text, int max_version, void** modules, int* width, char* message, size_t message_size)
{
    *modules = nullptr;
    *width = 0;
    setMessage(message, message_size, std::string());
    unsigned char* dark = nullptr;
    std::string failure;
    const int code = vxstamp::encodeQr(text, max_version, dark, *width, failure);
    if (code != VXSTAMP_OK) {
        setMessage(message, message_size, failure);
        return code;
    }
    *modules = dark;
    return VXSTAMP_OK;
}

extern "C" void vxstamp_free(void* data)
{
    std::free(data);
}
