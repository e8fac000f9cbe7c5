#include "PrintableAnnotations.h"

#include "PageForms.h"

#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <vector>

namespace vxstamp {

namespace {

// Well above what a page of links or form fields holds, well below where readers give up.
constexpr int MostAnnotations = 4096;

} // namespace

bool leaveOutRefusedAnnotations(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle pageObject = page.getObjectHandle();
    if (!pageObject.hasKey("/Annots"))
        return false;
    QPDFObjectHandle annots = pageObject.getKey("/Annots");
    if (annots.isNull() || (annots.isArray() && annots.getArrayNItems() <= MostAnnotations))
        return false;
    pageObject.removeKey("/Annots");
    return true;
}

std::string flattenAnnotations(QPDFPageObjectHelper& page, int rotate, QPDFObjectHandle xobjects, bool& widgets)
{
    QPDFObjectHandle pageObject = page.getObjectHandle();
    QPDFObjectHandle annots = pageObject.getKey("/Annots");
    if (!annots.isArray())
        return {};
    std::string content;
    std::vector<QPDFObjectHandle> kept;
    for (QPDFObjectHandle& annot : annots.aitems()) {
        if (!annot.isDictionary()) {
            kept.push_back(annot);
            continue;
        }
        QPDFAnnotationObjectHelper helper(annot);
        const std::string name = freeName(xobjects, "VxAnnot");
        const std::string drawn = helper.getPageContentForAppearance(name, rotate, an_print, an_invisible | an_hidden);
        if (drawn.empty()) {
            kept.push_back(annot);
            continue;
        }
        xobjects.replaceKey(name, helper.getAppearanceStream("/N"));
        content += drawn;
        if (annot.getKey("/Subtype").isNameAndEquals("/Widget"))
            widgets = true;
    }
    if (content.empty())
        return {};
    if (kept.empty())
        pageObject.removeKey("/Annots");
    else
        pageObject.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
    return content;
}

} // namespace vxstamp
