#pragma once

#include "PageGeometry.h"

#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace vxstamp {

// The page's own content as a form: drawn with Do, it runs in a graphics state of its own that
// it cannot pop or leave changed, and a broken operator in it ends the form, not the page. A
// single content stream is copied with its filters (its bytes not decoded); several are joined.
// Pages with the same content, resources and box share one form. Forms it makes are added to
// changed.
class PageForms {
public:
    PageForms(QPDF& pdf, std::vector<QPDFObjectHandle>& changed)
        : m_pdf(pdf)
        , m_changed(changed)
    {
    }

    QPDFObjectHandle of(std::vector<QPDFObjectHandle>& parts, QPDFObjectHandle resources, const Rect& media);

private:
    QPDF& m_pdf;
    std::vector<QPDFObjectHandle>& m_changed;
    std::map<std::string, QPDFObjectHandle> m_forms;
};

// A name for an object of ours that the dictionary does not use yet.
std::string freeName(QPDFObjectHandle dict, const char* stem);

} // namespace vxstamp
