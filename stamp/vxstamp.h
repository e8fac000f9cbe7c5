#pragma once

/* The stamp module (libvexloged-stamp.so): overlays a stamp line and a watermark onto every page
   of a PDF with the qpdf library. The program loads it when a stamped print first needs it, so
   that starting the program does not load qpdf and all it pulls in. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VXSTAMP_BUILDING_MODULE)
#define VXSTAMP_EXPORT __attribute__((visibility("default")))
#else
#define VXSTAMP_EXPORT
#endif

enum {
    VXSTAMP_OK = 0,
    VXSTAMP_ERR_FORMAT = 1, /* not a PDF, or damaged beyond what the library rebuilds */
    VXSTAMP_ERR_PASSWORD = 2, /* opens only with a password */
    VXSTAMP_ERR_PAGE = 3, /* a page without a usable size */
    VXSTAMP_ERR_OTHER = 4
};

/* Stamps every page of the PDF. line and watermark are NUL-terminated text in the WinAnsi
   encoding (either may be empty). On success *out holds *out_size bytes, released with
   vxstamp_free: when *appended is non-zero, an incremental update that follows the input's own
   bytes (the stamped PDF is the input, then these), otherwise the whole new PDF. A large document
   is thus never copied. Otherwise message receives what failed, NUL-terminated. Encrypted
   documents that open without a password keep their encryption. */
VXSTAMP_EXPORT int vxstamp_apply(const void* pdf, size_t size, const char* line, const char* watermark,
    void** out, size_t* out_size, int* appended, char* message, size_t message_size);
VXSTAMP_EXPORT void vxstamp_free(void* data);

#ifdef __cplusplus
}
#endif
