/*
 * Loads the PDF engine module at run time and hands out the table of its entry points. InitPDFium
 * builds the path from the folder setting, opens the module, looks up every entry point and only
 * then marks it loaded; pdfium() throws until that has happened. A folder set after a successful
 * load changes what PDFiumDllDir answers, but not the module in use.
 */
#include "PdfEngineModule.h"

#include "ProgramFolder.h"
#include "SharedLibrary.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace {

std::mutex loadMutex;
// Stored with release after library and api are written and read with acquire, so a thread that
// sees true also sees the filled table without taking loadMutex.
std::atomic<bool> loaded { false };
PdfiumApi api;
// Once loaded the module stays until the process ends; the owner is never destroyed, as
// the Qt libraries behind the module register their types with QtCore for the whole run.
SharedLibrary* library = nullptr;

// The string is built on first use, so it is ready even for a call made while other static objects
// are still being set up.
QString& folderSetting()
{
    static QString folder;
    return folder;
}

QString libraryPath()
{
    QString folder = PDFiumDllDir();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QLatin1String(PdfiumLibraryName);
}

// The message adds its own full stop after the reason, so "not found. " becomes "not found" here.
// The empty check comes first because back() needs a character, and a reason of dots alone ends up
// empty.
QString trimReason(QString reason)
{
    while (!reason.isEmpty() && (reason.back().isSpace() || reason.back() == QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

[[noreturn]] void throwSystemError(int code, QString reason, const QString& path)
{
    // dlerror starts with the file name; the path is shown at the end anyway.
    const QString prefix = path + QLatin1String(": ");
    if (reason.startsWith(prefix))
        reason.remove(0, prefix.size());
    // The last two values go in through one arg call, so a "%3" inside the reason is not taken for
    // a place marker.
    throw VexloError(QCoreApplication::translate("PdfEngine", "System Error.  Code: %1.\r\n%2%3")
                         .arg(code)
                         .arg(trimReason(reason), QLatin1String(".\n\n") + path));
}

void loadLibrary()
{
    const QString path = libraryPath();
    const QByteArray nativePath = QFile::encodeName(path);

    SharedLibrary handle(nativePath);
    if (!handle.isLoaded()) {
        // dlopen leaves errno as its last failed system call did; a file that is there but
        // is no loadable module has no system error of its own.
        int code = handle.errorCode();
        // A missing file gives ENOENT whatever code was left behind, while a file that exists
        // keeps a telling code such as EACCES.
        if (!QFile::exists(path))
            code = ENOENT;
        else if (code == 0 || code == ENOENT)
            code = ENOEXEC;
        throwSystemError(code, handle.errorText(), path);
    }

    // Filled locally first, so a failed lookup leaves api untouched.
    PdfiumApi found;
    const char* missing = nullptr;
    handle.resolve("vxpdf_open", found.open, missing);
    handle.resolve("vxpdf_close", found.close, missing);
    handle.resolve("vxpdf_page_count", found.pageCount, missing);
    handle.resolve("vxpdf_page_size", found.pageSize, missing);
    handle.resolve("vxpdf_render", found.render, missing);
    handle.resolve("vxpdf_render_part", found.renderPart, missing);
    handle.resolve("vxpdf_bitmap_free", found.bitmapFree, missing);
    handle.resolve("vxpdf_text_between", found.textBetween, missing);
    handle.resolve("vxpdf_text_range", found.textRange, missing);
    handle.resolve("vxpdf_text_page", found.textPage, missing);
    handle.resolve("vxpdf_text_free", found.textFree, missing);
    if (missing) {
        // The handle closes the module again on the way out.
        throw VexloError(QCoreApplication::translate("PdfEngine", "Symbol \"%1\" was not found in %2")
                             .arg(QLatin1String(missing), QLatin1String(PdfiumLibraryName)));
    }

    library = new SharedLibrary(std::move(handle));
    api = found;
}

}

QString PDFiumDllDir()
{
    if (folderSetting().isEmpty())
        return programFolder() + QLatin1String("/x86");
    return folderSetting();
}

void setPDFiumDllDir(const QString& folder)
{
    folderSetting() = folder;
}

void InitPDFium()
{
    if (loaded.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(loadMutex);
    // Two threads can both pass the first check; the one that waited finds the work done here.
    // Relaxed is enough, as the mutex already orders the two.
    if (loaded.load(std::memory_order_relaxed))
        return;
    loadLibrary();
    loaded.store(true, std::memory_order_release);
}

bool isPDFiumLoaded()
{
    return loaded.load(std::memory_order_acquire);
}

const PdfiumApi& pdfium()
{
    if (!isPDFiumLoaded())
        throw VexloError(QCoreApplication::translate("PdfEngine", "%1 is not loaded")
                             .arg(QLatin1String(PdfiumLibraryName)));
    return api;
}

QString pdfiumErrorText(int code)
{
    switch (code) {
    case VXPDF_ERR_SUCCESS:
        return QCoreApplication::translate("PdfEngine", "No error");
    case VXPDF_ERR_FILE:
        return QCoreApplication::translate("PdfEngine", "File not found or can't be opened");
    case VXPDF_ERR_FORMAT:
        return QCoreApplication::translate("PdfEngine", "File is not a PDF document or is corrupted");
    case VXPDF_ERR_PASSWORD:
        return QCoreApplication::translate("PdfEngine", "Password required oder invalid password");
    case VXPDF_ERR_SECURITY:
        return QCoreApplication::translate("PdfEngine", "Security schema is not support");
    case VXPDF_ERR_PAGE:
        return QCoreApplication::translate("PdfEngine", "Page does not exist or data error");
    // Codes without a case above, such as VXPDF_ERR_UNKNOWN, end here.
    default:
        return QCoreApplication::translate("PdfEngine", "Unknown error");
    }
}
