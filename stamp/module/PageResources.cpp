#include "PageResources.h"

#include <set>

namespace vxstamp {

namespace {

// Whether a value holds what no reader needs and some reject: a number written with more digits
// than any real carries, or a name beyond the length readers take.
bool suspicious(QPDFObjectHandle value, int depth = 0)
{
    if (value.isIndirect() && depth > 0)
        return false;
    if (depth > 32)
        return true;
    if (value.isNumber())
        return value.unparse().size() > 40;
    if (value.isName())
        return value.getName().size() > 128;
    if (value.isArray()) {
        for (QPDFObjectHandle& item : value.aitems())
            if (suspicious(item, depth + 1))
                return true;
    } else if (value.isDictionary()) {
        for (auto& [key, item] : value.ditems())
            if (key.size() > 128 || suspicious(item, depth + 1))
                return true;
    }
    return false;
}

QPDFObjectHandle empty()
{
    QPDFObjectHandle none = QPDFObjectHandle::newDictionary();
    none.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    return none;
}

} // namespace

QPDFObjectHandle PageResources::of(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle holder = page.getObjectHandle();
    std::set<QPDFObjGen> seen;
    while (holder.isDictionary() && !holder.hasKey("/Resources")) {
        if (!holder.isIndirect() || !seen.insert(holder.getObjGen()).second)
            return empty();
        holder = holder.getKey("/Parent");
    }
    if (!holder.isDictionary())
        return empty();
    QPDFObjectHandle resources = holder.getKey("/Resources");
    if (resources.isStream())
        resources = resources.getDict();
    else if (!resources.isDictionary())
        return empty();
    const QPDFObjGen key = resources.isIndirect() ? resources.getObjGen() : holder.getObjGen();
    auto found = m_categories.find(key);
    if (found == m_categories.end())
        found = m_categories.emplace(key, categoriesOf(resources)).first;
    QPDFObjectHandle copy = found->second.shallowCopy();
    copy.replaceKey("/XObject", copy.getKey("/XObject").shallowCopy());
    return copy;
}

QPDFObjectHandle PageResources::shared(QPDFObjectHandle resources)
{
    const std::string text = resources.unparse();
    auto found = m_shared.find(text);
    if (found == m_shared.end()) {
        found = m_shared.emplace(text, m_pdf.makeIndirectObject(resources)).first;
        m_changed.push_back(found->second);
    }
    return found->second;
}

QPDFObjectHandle PageResources::categoriesOf(QPDFObjectHandle resources)
{
    QPDFObjectHandle out = empty();
    for (auto& [name, value] : resources.ditems()) {
        if (name == "/XObject") {
            // Forms and images are streams, so always objects of their own.
            QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
            if (value.isDictionary())
                for (auto& [key, item] : value.ditems())
                    if (item.isIndirect() && key.size() <= 128)
                        xobjects.replaceKey(key, item);
            out.replaceKey(name, xobjects);
        } else if (name.size() > 128 || !(value.isDictionary() || value.isArray())) {
            continue;
        } else if (!value.isIndirect() && suspicious(value)) {
            QPDFObjectHandle apart = m_pdf.makeIndirectObject(value.shallowCopy());
            m_changed.push_back(apart);
            out.replaceKey(name, apart);
        } else {
            out.replaceKey(name, value);
        }
    }
    return out;
}

} // namespace vxstamp
