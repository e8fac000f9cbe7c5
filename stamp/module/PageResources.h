#pragma once

#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

namespace vxstamp {

// The resources a page's own content is drawn with (its own or inherited; given as a stream, the
// stream's dictionary, as readers take it), rebuilt as a dictionary of the job's own: the
// resource categories alone, each kept as it is or, when it holds a value a reader may reject,
// as an object apart, so that such a value takes at most its own category with it and never the
// stamp. Its /XObject holds the page's forms and images, and the stamp's are added to a copy.
// Objects it makes are added to changed.
class PageResources {
public:
    explicit PageResources(QPDF& pdf, std::vector<QPDFObjectHandle>& changed)
        : m_pdf(pdf)
        , m_changed(changed)
    {
    }

    // A dictionary with an /XObject dictionary, both direct and the caller's to change.
    QPDFObjectHandle of(QPDFPageObjectHelper& page);

    // The same as an object, for a form: shared by pages with the same resources.
    QPDFObjectHandle shared(QPDFObjectHandle resources);

private:
    QPDFObjectHandle categoriesOf(QPDFObjectHandle resources);

    QPDF& m_pdf;
    std::vector<QPDFObjectHandle>& m_changed;
    std::map<QPDFObjGen, QPDFObjectHandle> m_categories;
    std::map<std::string, QPDFObjectHandle> m_shared;
};

} // namespace vxstamp
