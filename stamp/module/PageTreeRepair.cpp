#include "PageTreeRepair.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <set>

namespace vxstamp {

std::vector<QPDFPageObjectHelper> pagesOfBrokenTree(QPDF& pdf)
{
    std::vector<QPDFObjectHandle> found;
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> pending { pdf.getRoot().getKey("/Pages") };
    while (!pending.empty() && found.size() < 1000000) {
        QPDFObjectHandle node = pending.back();
        pending.pop_back();
        if (!node.isDictionary() || !node.isIndirect() || !seen.insert(node.getObjGen()).second)
            continue;
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (kids.isArray()) {
            std::vector<QPDFObjectHandle> items = kids.getArrayAsVector();
            pending.insert(pending.end(), items.rbegin(), items.rend());
        } else if (kids.isDictionary()) {
            pending.push_back(kids); // a single kid not in an array
        } else if (node.getKey("/Type").isNameAndEquals("/Page") || node.hasKey("/Contents")
            || node.hasKey("/MediaBox")) {
            found.push_back(node);
        }
    }
    if (found.empty())
        return {};
    QPDFObjectHandle tree = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
    tree.replaceKey("/Kids", QPDFObjectHandle::newArray(found));
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger((long long)found.size()));
    for (QPDFObjectHandle& page : found) {
        // What the page inherited from the broken tree it keeps.
        for (const char* key : { "/MediaBox", "/CropBox", "/Resources", "/Rotate" }) {
            if (page.hasKey(key))
                continue;
            QPDFObjectHandle up = page.getKey("/Parent");
            for (int depth = 0; depth < 64 && up.isDictionary(); ++depth, up = up.getKey("/Parent"))
                if (up.hasKey(key)) {
                    page.replaceKey(key, up.getKey(key));
                    break;
                }
        }
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/Parent", tree);
    }
    pdf.getRoot().replaceKey("/Pages", tree);
    pdf.updateAllPagesCache();
    return QPDFPageDocumentHelper(pdf).getAllPages();
}

} // namespace vxstamp
