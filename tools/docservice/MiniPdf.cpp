/*
 * Collects drawing operators as text per page and assembles the whole PDF only in toBytes. The
 * drawing calls append to the last page added, so addPage must come first; without a page they do
 * nothing. toBytes numbers the objects by a fixed scheme, records where each starts while writing
 * it, and ends with the cross-reference table built from those offsets.
 */
#include "MiniPdf.h"

#include "ControlCharacter.h"
#include "Utf8Text.h"

#include <cstdio>

namespace {

// Fixed notation matters because PDF numbers have no exponent form: 12.5 becomes "12.50".
std::string number(double value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

// UTF-8 to a PDF literal string in WinAnsi, which matches Latin-1 for the letters we use.
std::string pdfString(std::string_view utf8)
{
    std::string out = "(";
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Char decoded = decodeUtf8(utf8, i);
        const size_t len = decoded.length ? decoded.length : 1;
        unsigned code = decoded.length ? static_cast<unsigned>(decoded.code) : '?';
        // Codes up to 0xFF are written as a single byte, since WinAnsi takes one byte per
        // character. Control codes become "?" too, because WinAnsi gives 0x80 to 0x9F other
        // meanings than Latin-1.
        if (isControlCharacter(code) || code > 0xFF)
            code = '?';
        // Parentheses delimit the string and the backslash escapes, so "a(b" must be written as
        // (a\(b).
        if (code == '(' || code == ')' || code == '\\')
            out += '\\';
        out += static_cast<char>(code);
        i += len;
    }
    out += ')';
    return out;
}

}

MiniPdf::MiniPdf(std::string_view title)
    : m_title(title)
{
}

void MiniPdf::addPage(double width, double height)
{
    m_pages.push_back(Page { width, height, {} });
}

void MiniPdf::text(double x, double y, double size, std::string_view utf8, bool bold)
{
    if (m_pages.empty())
        return;
    // F1 and F2 must match the font names in the page resources that toBytes writes. Coordinates
    // are in points from the bottom left corner, as no transformation is set.
    m_pages.back().content += "BT /" + std::string(bold ? "F2 " : "F1 ") + number(size) + " Tf " + number(x)
        + " " + number(y) + " Td " + pdfString(utf8) + " Tj ET\n";
}

void MiniPdf::rect(double x, double y, double width, double height, double lineWidth)
{
    if (m_pages.empty())
        return;
    m_pages.back().content += number(lineWidth) + " w " + number(x) + " " + number(y) + " " + number(width)
        + " " + number(height) + " re S\n";
}

std::string MiniPdf::toBytes() const
{
    // Objects: 1 catalog, 2 page tree, 3 and 4 fonts, 5 info, then a page and its content per page.
    const size_t objectCount = 5 + 2 * m_pages.size();
    // Indexed by object id, so slot 0 stays unused.
    std::vector<size_t> offsets(objectCount + 1, 0);
    // The second line is a comment with bytes above 0x7F, the usual sign to tools that the file is
    // binary.
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    auto begin = [&](size_t id) {
        // Taken before the header is written, because the table must point at the "N 0 obj" line
        // itself.
        offsets[id] = out.size();
        out += std::to_string(id) + " 0 obj\n";
    };

    begin(1);
    out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    begin(2);
    out += "<< /Type /Pages /Count " + std::to_string(m_pages.size()) + " /Kids [";
    // Page i is object 6 + 2 * i and its content the next one: two pages are objects 6 and 8 with
    // contents 7 and 9, which makes 9 objects in all.
    for (size_t i = 0; i < m_pages.size(); ++i)
        out += " " + std::to_string(6 + 2 * i) + " 0 R";
    out += " ] >>\nendobj\n";
    begin(3);
    out += "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n";
    begin(4);
    out += "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\nendobj\n";
    begin(5);
    out += "<< /Title " + pdfString(m_title) + " /Producer (vexloged-docservice) >>\nendobj\n";

    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Page& page = m_pages[i];
        const size_t pageId = 6 + 2 * i;
        begin(pageId);
        out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.width) + " " + number(page.height)
            + "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " + std::to_string(pageId + 1)
            + " 0 R >>\nendobj\n";
        begin(pageId + 1);
        // The length covers the content alone; the line break before endstream is not part of it.
        out += "<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" + page.content
            + "\nendstream\nendobj\n";
    }

    const size_t xref = out.size();
    // The count includes the free entry for object 0, hence objectCount + 1 here and in /Size.
    out += "xref\n0 " + std::to_string(objectCount + 1) + "\n0000000000 65535 f \n";
    for (size_t id = 1; id <= objectCount; ++id) {
        char line[24];
        // Each entry must be exactly 20 bytes, including the blank before the line break, since
        // readers find entries by multiplying.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[id]);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objectCount + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return out;
}
