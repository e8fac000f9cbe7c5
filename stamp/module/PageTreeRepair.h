#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <vector>

namespace vxstamp {

// The pages as readers find them where qpdf's walk of the page tree finds none: a page tree whose
// top is itself a page, or nodes whose kids are pages whatever their /Type says. The tree is
// then written anew with these pages under one node. None when there are none.
std::vector<QPDFPageObjectHelper> pagesOfBrokenTree(QPDF& pdf);

} // namespace vxstamp
