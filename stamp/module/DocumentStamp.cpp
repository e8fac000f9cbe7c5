#include "DocumentStamp.h"

#include "ContentReading.h"
#include "IncrementalUpdate.h"
#include "PageForms.h"
#include "PageGeometry.h"
#include "PageResources.h"
#include "PageTreeRepair.h"
#include "PrintableAnnotations.h"
#include "StampFailure.h"
#include "StreamData.h"

#include <exception>
#include <map>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <vector>

namespace vxstamp {

namespace {

// Every indirect object reachable from object, once: what a form copied from the overlay brought.
void collectIndirect(QPDFObjectHandle object, std::set<QPDFObjGen>& seen, std::vector<QPDFObjectHandle>& out)
{
    if (object.isIndirect()) {
        if (!seen.insert(object.getObjGen()).second)
            return;
        out.push_back(object);
    }
    if (object.isArray()) {
        for (QPDFObjectHandle& item : object.aitems())
            collectIndirect(item, seen, out);
    } else if (object.isDictionary() || object.isStream()) {
        for (auto& [key, value] : (object.isStream() ? object.getDict() : object).ditems())
            collectIndirect(value, seen, out);
    }
}

// The overlay's font is a subset, and its descriptor says so with a tag ("ABCDEF+"), but the font
// itself is named as the whole font; it gets the same tag, since a reader that takes it for the
// whole font may look there for letters it lacks.
void tagSubsetFonts(std::vector<QPDFObjectHandle>& objects)
{
    std::string tag = "VXSTMP+";
    for (QPDFObjectHandle& object : objects) {
        QPDFObjectHandle name = object.isDictionary() ? object.getKey("/FontName") : QPDFObjectHandle();
        if (name.isName() && name.getName().size() > 8 && name.getName()[7] == '+')
            tag = name.getName().substr(1, 7);
    }
    for (QPDFObjectHandle& object : objects) {
        if (!object.isDictionary())
            continue;
        for (const char* key : { "/BaseFont", "/FontName" }) {
            QPDFObjectHandle name = object.getKey(key);
            if (name.isName() && name.getName().find('+') == std::string::npos)
                object.replaceKey(key, QPDFObjectHandle::newName("/" + tag + name.getName().substr(1)));
        }
    }
}

// Every object that nothing reachable from the trailer refers to, replaced by null without being
// read.
void forgetUnreachable(QPDF& pdf)
{
    // A walk with a stack of its own: chains of objects (outlines, threads) run long.
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> pending { pdf.getTrailer() };
    while (!pending.empty()) {
        QPDFObjectHandle object = pending.back();
        pending.pop_back();
        if (object.isIndirect() && !seen.insert(object.getObjGen()).second)
            continue;
        if (object.isArray()) {
            for (QPDFObjectHandle& item : object.aitems())
                pending.push_back(item);
        } else if (object.isDictionary() || object.isStream()) {
            for (auto& [key, value] : (object.isStream() ? object.getDict() : object).ditems())
                pending.push_back(value);
        }
    }
    for (const auto& [id, entry] : pdf.getXRefTable())
        if (!seen.count(id))
            pdf.replaceObject(id, QPDFObjectHandle::newNull());
}

} // namespace

Stamped stampDocument(std::string_view original, QPDF& pdf, vxstamp_overlay_fn overlay, void* context)
{
    QPDFPageDocumentHelper document(pdf);
    std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
    bool rebuiltTree = false;
    if (pages.empty()) {
        pages = pagesOfBrokenTree(pdf);
        rebuiltTree = !pages.empty();
    }
    if (pages.empty())
        throw Failure(VXSTAMP_ERR_FORMAT, "the document's page tree is broken: no page can be found in it");
    // Annotations that readers refuse are taken off their pages. The objects only they reached
    // are then forgotten before qpdf reads every object of the file (as it does for the first new
    // object), so that the tens of thousands such a page may hold are neither read nor written.
    int annotationsLeftOut = 0;
    for (QPDFPageObjectHelper& page : pages)
        annotationsLeftOut += leaveOutRefusedAnnotations(page);
    if (annotationsLeftOut > 0)
        forgetUnreachable(pdf);
    // Form fields whose look is left to the reader: made here, so that they print as they show.
    bool madeAppearances = false;
    QPDFAcroFormDocumentHelper forms(pdf);
    if (forms.hasAcroForm() && forms.getNeedAppearances()) {
        madeAppearances = true;
        try {
            forms.generateAppearancesIfNeeded();
        } catch (const std::exception&) {
            // The fields then print as their reader draws them; the stamp is there all the same.
        }
    }

    std::vector<Geometry> geometries;
    std::map<std::pair<double, double>, int> sizeIndex; // printed size: page of the overlay
    std::vector<double> sizes;
    for (size_t i = 0; i < pages.size(); ++i) {
        geometries.push_back(geometryOf(pages[i], int(i)));
        if (sizeIndex.emplace(geometries.back().printed(), int(sizeIndex.size())).second) {
            sizes.push_back(geometries.back().printed().first);
            sizes.push_back(geometries.back().printed().second);
        }
    }

    // The overlay, one page per size, drawn by the program; its forms are copied in, with the
    // font subset they share.
    const void* overlayBytes = nullptr;
    size_t overlaySize = 0;
    if (overlay(context, sizes.data(), int(sizeIndex.size()), &overlayBytes, &overlaySize) != 0
        || !overlayBytes)
        throw Failure(VXSTAMP_ERR_OTHER, "the stamp could not be drawn");
    QPDF drawn;
    drawn.setSuppressWarnings(true);
    drawn.processMemoryFile("stamp", static_cast<const char*>(overlayBytes), overlaySize, "");
    std::vector<QPDFPageObjectHelper> drawnPages = QPDFPageDocumentHelper(drawn).getAllPages();
    if (drawnPages.size() != sizeIndex.size())
        throw Failure(VXSTAMP_ERR_OTHER, "the stamp was drawn on the wrong number of pages");
    std::vector<QPDFObjectHandle> stampForms;
    for (QPDFPageObjectHelper& page : drawnPages) {
        stampForms.push_back(pdf.copyForeignObject(page.getFormXObjectForPage()));
        deflate(stampForms.back());
    }

    const QPDFObjectHandle open = QPDFObjectHandle::newStream(&pdf, "q\n");
    std::vector<QPDFObjectHandle> changed { open };
    std::set<QPDFObjGen> seen;
    for (QPDFObjectHandle& form : stampForms)
        collectIndirect(form, seen, changed);
    tagSubsetFonts(changed);
    PageResources resourcesOf(pdf, changed);
    PageForms formOf(pdf, changed);
    // Pages that draw the same share one content stream: a 100-page job grows by a few streams.
    std::map<std::string, QPDFObjectHandle> streams;
    bool flattenedWidgets = false;

    std::vector<std::vector<QPDFObjectHandle>> contentParts(pages.size());
    for (size_t index = 0; index < pages.size(); ++index) {
        QPDFObjectHandle contents = pages[index].getObjectHandle().getKey("/Contents");
        if (contents.isStream())
            contentParts[index].push_back(contents);
        else if (contents.isArray())
            for (QPDFObjectHandle& part : contents.aitems())
                if (part.isStream())
                    contentParts[index].push_back(part);
    }
    const std::vector<uint8_t> soundContent = contentsInPlace(contentParts);

    for (size_t index = 0; index < pages.size(); ++index) {
        QPDFPageObjectHelper& page = pages[index];
        const Geometry& g = geometries[index];
        std::vector<QPDFObjectHandle>& parts = contentParts[index];
        QPDFObjectHandle own = resourcesOf.of(page);
        // Sound content stays where it is, between q and Q. Other content becomes a form, and
        // the page's resources then name only forms: the page's content, its annotations as
        // they print, and the stamp, drawn in that order.
        const bool inPlace = soundContent[index] != 0;
        QPDFObjectHandle resources = inPlace ? own : QPDFObjectHandle::newDictionary();
        QPDFObjectHandle xobjects = inPlace ? own.getKey("/XObject") : QPDFObjectHandle::newDictionary();
        std::string content;
        if (!inPlace) {
            const std::string name = freeName(xobjects, "VxPage");
            xobjects.replaceKey(name, formOf.of(parts, resourcesOf.shared(own), g.media));
            content += "q\n" + name + " Do\nQ\n";
        } else {
            content += "\nQ\n";
        }
        content += flattenAnnotations(page, g.rotate, xobjects, flattenedWidgets);
        const std::string stampName = freeName(xobjects, "VxStamp");
        xobjects.replaceKey(stampName, stampForms[size_t(sizeIndex.at(g.printed()))]);
        content += stampContent(g, stampName);
        resources.replaceKey("/XObject", xobjects);
        // Pages whose resources come out the same share one object: an update a few hundred
        // bytes smaller per page where the document repeats them page by page.
        page.getObjectHandle().replaceKey("/Resources", resourcesOf.shared(resources));

        auto found = streams.find(content);
        if (found == streams.end()) {
            found = streams.emplace(content, QPDFObjectHandle::newStream(&pdf, content)).first;
            changed.push_back(found->second);
        }
        if (inPlace) {
            std::vector<QPDFObjectHandle> drawn { open };
            drawn.insert(drawn.end(), parts.begin(), parts.end());
            drawn.push_back(found->second);
            page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newArray(drawn));
        } else {
            page.getObjectHandle().replaceKey("/Contents", found->second);
        }
        changed.push_back(page.getObjectHandle());
    }
    // The fields now drawn into their pages are no longer fields of the job.
    if (flattenedWidgets && pdf.getRoot().hasKey("/AcroForm")) {
        pdf.getRoot().removeKey("/AcroForm");
        changed.push_back(pdf.getRoot());
    }

    // An update appended to the document needs its cross-reference data to be sound, its objects
    // outside object streams, and new objects that need no encryption; otherwise (and where qpdf
    // repaired or changed more than the pages) the whole document is written anew.
    const LastXref last = lastXref(original);
    const bool hybrid = pdf.getTrailer().hasKey("/XRefStm");
    if (last.offset >= 0 && !hybrid && !pdf.isEncrypted() && !rebuiltTree && !madeAppearances
        && !pdf.anyWarnings() && !usesObjectStreams(pdf) && original.size() < (1ULL << 31))
        return { appendedUpdate(original, last, pdf, changed), true, annotationsLeftOut };
    return { rewrite(pdf), false, annotationsLeftOut };
}

} // namespace vxstamp
