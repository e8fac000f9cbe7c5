#pragma once

#include <string>
#include <string_view>
#include <vector>

// A small PDF writer for the demo documents: pages of any size with text in the standard
// Helvetica fonts (WinAnsi encoding, so Portuguese letters print) and stroked rectangles.
class MiniPdf {
public:
    explicit MiniPdf(std::string_view title);

    // Starts a new page of the given size in points; later calls draw on it.
    void addPage(double width, double height);
    // Text in UTF-8; characters outside Latin-1 come out as "?".
    void text(double x, double y, double size, std::string_view utf8, bool bold = false);
    void rect(double x, double y, double width, double height, double lineWidth = 1);

    size_t pageCount() const { return m_pages.size(); }
    std::string toBytes() const;

private:
    struct Page {
        double width = 0;
        double height = 0;
        std::string content;
    };
    std::string m_title;
    std::vector<Page> m_pages;
};
