/*
 * Makes a page's content streams into one form that the page can draw by name. PageForms::of looks
 * the form up by resources, box and content streams, and only on a miss builds it and adds it to
 * the changed objects, without which an update would lack it.
 */
#include "PageForms.h"

#include "StreamData.h"

namespace vxstamp {

QPDFObjectHandle PageForms::of(std::vector<QPDFObjectHandle>& parts, QPDFObjectHandle resources, const Rect& media)
{
    // Resources are told apart by object number, so direct ones all count as the same.
    std::string key = resources.isIndirect() ? resources.getObjGen().unparse(' ') : std::string("-");
    key += ' ' + num(media.llx) + ' ' + num(media.lly) + ' ' + num(media.urx) + ' ' + num(media.ury);
    for (QPDFObjectHandle& part : parts)
        key += ' ' + part.getObjGen().unparse(' ');
    auto found = m_forms.find(key);
    if (found != m_forms.end())
        return found->second;

    QPDFObjectHandle form;
    if (parts.size() == 1) {
        form = parts.front().copyStream();
    } else {
        std::string joined;
        // The line end keeps the last token of one stream from running into the first of the next.
        for (QPDFObjectHandle& part : parts)
            joined += streamText(part) + '\n';
        form = QPDFObjectHandle::newStream(&m_pdf, joined);
        deflate(form);
    }
    QPDFObjectHandle dict = form.getDict();
    // Left on a form, /Matrix would move the content and /OC could hide it.
    for (const char* drop : { "/Matrix", "/Group", "/Ref", "/Metadata", "/PieceInfo", "/OC", "/StructParents" })
        dict.removeKey(drop);
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/BBox", rectangleOf(media));
    if (resources.isNull())
        dict.removeKey("/Resources");
    else
        dict.replaceKey("/Resources", resources);
    m_changed.push_back(form);
    return m_forms.emplace(key, form).first->second;
}

std::string freeName(QPDFObjectHandle dict, const char* stem)
{
    // Tries VxPage, then VxPage1, VxPage2 and so on.
    for (int n = 0;; ++n) {
        const std::string name = "/" + std::string(stem) + (n ? std::to_string(n) : std::string());
        if (!dict.hasKey(name))
            return name;
    }
}

} // namespace vxstamp
