#pragma once

#include "vxpdf.h"

#include <QString>

// The entry points of the PDF engine module, looked up by name when it is loaded.
struct PdfiumApi {
    decltype(&vxpdf_open) open = nullptr;
    decltype(&vxpdf_close) close = nullptr;
    decltype(&vxpdf_page_count) pageCount = nullptr;
    decltype(&vxpdf_page_size) pageSize = nullptr;
    decltype(&vxpdf_render) render = nullptr;
    decltype(&vxpdf_render_part) renderPart = nullptr;
    decltype(&vxpdf_bitmap_free) bitmapFree = nullptr;
    decltype(&vxpdf_text_between) textBetween = nullptr;
    decltype(&vxpdf_text_range) textRange = nullptr;
    decltype(&vxpdf_text_page) textPage = nullptr;
    decltype(&vxpdf_text_free) textFree = nullptr;
};

// File name of the module inside its folder.
inline constexpr char PdfiumLibraryName[] = "libpdfium.so";

// The folder the module is loaded from. Until it is set: the folder "x86" beside the program.
QString PDFiumDllDir();
void setPDFiumDllDir(const QString& folder);

// Loads the module once per process; later calls do nothing. A failed load throws a
// VexloError with the reason and leaves the module unloaded, so the next call tries again.
void InitPDFium();
bool isPDFiumLoaded();

// The entry points; throws VexloError "libpdfium.so is not loaded" before a successful load.
const PdfiumApi& pdfium();

// The text of an engine error code (codes of vxpdf.h).
QString pdfiumErrorText(int code);
