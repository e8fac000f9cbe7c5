#pragma once

/* The PDF engine module (libpdfium.so): a small C interface so that the program can load it
   at run time and never link the PDF library itself. Every function is safe to call with a
   null document (it then fails). Coordinates on a page are in points, origin at the top left.
   Threads: the viewer's GUI thread, its rendering thread and a print's worker may call any
   function on one document at once; the PDF library under the module lets one call in at a time
   across the process, so a long render holds the others up. A document is closed once, after
   every thread has done with it. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VXPDF_BUILDING_MODULE)
#define VXPDF_EXPORT __attribute__((visibility("default")))
#else
#define VXPDF_EXPORT
#endif

/* Error codes of vxpdf_open and of the page functions. */
enum {
    VXPDF_ERR_SUCCESS = 0,
    VXPDF_ERR_UNKNOWN = 1,
    VXPDF_ERR_FILE = 2,
    VXPDF_ERR_FORMAT = 3,
    VXPDF_ERR_PASSWORD = 4,
    VXPDF_ERR_SECURITY = 5,
    VXPDF_ERR_PAGE = 6,
    VXPDF_ERR_MEMORY = 7
};

/* Render flags. */
enum { VXPDF_RENDER_ANNOTATIONS = 0x01, VXPDF_RENDER_PRINT = 0x02 };

typedef struct vxpdf_document vxpdf_document;

typedef struct vxpdf_rect {
    double left;
    double top;
    double right;
    double bottom;
} vxpdf_rect;

/* A picture drawn by the module: width x height pixels laid on white, 32-bit 0xAARRGGBB words
   in native byte order (every alpha 255), rows stride bytes apart. Owned by the module, which
   drew straight into it; release with vxpdf_bitmap_free, from any thread. */
typedef struct vxpdf_bitmap {
    unsigned char* pixels;
    int width;
    int height;
    int stride;
} vxpdf_bitmap;

/* Text of a page or of part of it, with the rectangles that cover it: every character in the
   page's order, a hyphen where a word breaks at a line's end as U+00AD. Owned by the module;
   release with vxpdf_text_free. */
typedef struct vxpdf_text {
    int start; /* index of the first character, -1 when nothing was found */
    int end; /* index one past the last character */
    int length; /* UTF-16 code units in chars */
    const unsigned short* chars;
    int rect_count;
    const vxpdf_rect* rects;
} vxpdf_text;

/* Opens a document from memory, without a password. The bytes are read in place: the caller
   keeps them unchanged until vxpdf_close. Returns one of the error codes; on success *out
   holds the document. */
VXPDF_EXPORT int vxpdf_open(const void* data, size_t size, vxpdf_document** out);
VXPDF_EXPORT void vxpdf_close(vxpdf_document* doc);
VXPDF_EXPORT int vxpdf_page_count(vxpdf_document* doc);
/* Page size in points, the page's own rotation applied. */
VXPDF_EXPORT int vxpdf_page_size(vxpdf_document* doc, int page, double* width, double* height);
/* Renders the page scaled to width x height pixels, on white. Returns one of the error codes
   (VXPDF_ERR_MEMORY when the picture does not fit in memory); on success *out holds it. */
VXPDF_EXPORT int vxpdf_render(
    vxpdf_document* doc, int page, int width, int height, int flags, vxpdf_bitmap** out);
/* Renders the part of the page at (x, y), part_width x part_height pixels, of the page scaled
   to width x height pixels, on white: a large page can be drawn band by band, holding one band
   in memory. A part falls where vxpdf_render puts it, within a pixel, and parts meet without a
   seam. A page under one point wide or high is drawn whole for each part. Same results as
   vxpdf_render. */
VXPDF_EXPORT int vxpdf_render_part(vxpdf_document* doc, int page, int width, int height, int x, int y,
    int part_width, int part_height, int flags, vxpdf_bitmap** out);
VXPDF_EXPORT void vxpdf_bitmap_free(vxpdf_bitmap* bitmap);
/* Text from the character nearest the first point to the one nearest the second. */
VXPDF_EXPORT vxpdf_text* vxpdf_text_between(
    vxpdf_document* doc, int page, double x1, double y1, double x2, double y2);
/* Text of count characters starting at the character index start. */
VXPDF_EXPORT vxpdf_text* vxpdf_text_range(vxpdf_document* doc, int page, int start, int count);
/* All the text of a page. */
VXPDF_EXPORT vxpdf_text* vxpdf_text_page(vxpdf_document* doc, int page);
VXPDF_EXPORT void vxpdf_text_free(vxpdf_text* text);

#ifdef __cplusplus
}
#endif
