#pragma once

/* The stamp module (libvexloged-stamp.so): overlays the stamp onto every page of a PDF with the
   qpdf library, and encodes the stamp's QR code with libqrencode. The program loads it when a
   stamped print first needs it, so that starting the program does not load qpdf and all it pulls
   in. */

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
    VXSTAMP_ERR_OTHER = 4,
    VXSTAMP_ERR_TOO_LONG = 5 /* the QR code's text does not fit its largest symbol */
};

/* Makes the overlay for pages of count sizes as printed, in points (width, height; sizes holds
   2 * count numbers): a PDF whose page i carries, at its bottom left, what goes on a page of the
   i-th size. Sets *pdf and *size to its bytes, which stay valid until vxstamp_apply returns.
   Non-zero when it could not be made. */
typedef int (*vxstamp_overlay_fn)(
    void* context, const double* sizes, int count, const void** pdf, size_t* size);

/* Stamps every page of the PDF with the overlay that overlay(context, ...) makes, each page with
   the overlay's page of its own size, turn and crop box honoured. On success *out holds *out_size
   bytes, released with vxstamp_free: when *appended is non-zero, an incremental update that
   follows the input's own bytes (the stamped PDF is the input, then these), otherwise the whole
   new PDF. A large document is thus never copied. *annotations_left_out counts the pages whose
   annotations readers refuse (not an array, or far more than any real page has), stamped without
   them. Otherwise message receives what failed, NUL-terminated. Encrypted documents that open
   without a password keep their encryption. */
VXSTAMP_EXPORT int vxstamp_apply(const void* pdf, size_t size, vxstamp_overlay_fn overlay, void* context,
    void** out, size_t* out_size, int* appended, int* annotations_left_out, char* message,
    size_t message_size);

/* Encodes text (NUL-terminated UTF-8) as a QR code, error correction level M, of version
   max_version at most. On success *modules holds *width times *width bytes, row by row from the
   top, non-zero for a dark module, released with vxstamp_free. VXSTAMP_ERR_TOO_LONG when the text
   does not fit. */
VXSTAMP_EXPORT int vxstamp_qr(
    const char* text, int max_version, void** modules, int* width, char* message, size_t message_size);
VXSTAMP_EXPORT void vxstamp_free(void* data);

#ifdef __cplusplus
}
#endif
