#pragma once

#include "PdfDocument.h"
#include "PdfTileRenderer.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <functional>
#include <memory>

class QIODevice;

// The PDF viewer: one page at a time, scaled to the viewer's width, with a vertical scroll
// bar when the page is taller than the viewer. Creating the first viewer of the process
// loads the PDF engine module; a failed load throws VexloError and no viewer is made.
// Pages are rendered off the GUI thread in bands of one screen, the shown band first; until
// a band arrives its place shows the plain page colour.
class TPdfControl : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TPdfControl(QWidget* parent = nullptr);
    ~TPdfControl() override;

    // Opens the document held in the stream from its current position. A stream below one
    // byte opens nothing and raises nothing. The engine's refusal throws VexloError.
    void OpenPdfFromStream(QIODevice& stream);
    // Opens a PDF file by name if it exists; otherwise nothing happens.
    void OpenPdfFromFile(const QString& fileName);
    void Close();

    bool isOpen() const { return m_document != nullptr; }
    // For printing: the open document, or null.
    const TPdfDocument* document() const { return m_document.get(); }
    int pageCount() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);

    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    QString selectedText() const { return m_selection.text; }
    void selectAll();
    void clearSelection();
    void copyToClipboard() const;

    // Size of the shown page in logical pixels (empty with no document).
    QSize pagePixelSize() const;
    // How often a page was sent to be rendered at a size (however many bands it takes); the
    // viewer keeps what it rendered, within the tile cache's bound.
    int renderCount() const { return m_renderCount; }
    // Whether every band of the page that is in view has been rendered (or failed).
    bool visiblePartReady() const;
    TPdfTileRenderer& tiles() { return *m_tiles; }

signals:
    void currentPageChanged(int page);
    // A paint has drawn every band in view of the shown page.
    void visiblePartPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void goToPage(int page, bool atBottom);
    void renderAhead();
    void setSelection(TPdfText selection);
    void updateLayout();
    // The viewport's size, or before the viewer shows, the size it will have then.
    QSize viewportSize() const;
    int scrollOffset() const;
    QPointF toPagePoints(QPointF viewportPos) const;
    // The engine finds characters only close to them: a point beside or between lines is
    // moved onto the nearest line, so that a drag may start or end in the margin.
    QPointF snapToText(QPointF points);
    QRectF toViewport(const QRectF& points) const;
    void invalidateCache();
    // The bands of the shown page at its current size: those in view, then the others; or the
    // page whole, for a page drawn that way.
    struct Bands {
        TPdfTileKey base;
        QList<TPdfTileKey> visible;
        QList<TPdfTileKey> rest;
    };
    Bands bands() const;
    // Shows the document open() gives (nothing, for null) in place of the one shown; when
    // open() throws, the viewer is left empty and the error goes on.
    void openDocument(const std::function<std::unique_ptr<TPdfDocument>()>& open);
    // Sends the bands not rendered yet to the rendering thread, those in view first.
    void askForBands(const Bands& wanted);

    std::unique_ptr<TPdfDocument> m_document;
    int m_page = 0;
    QSizeF m_pagePoints;
    QColor m_pageColor { 255, 255, 200 };
    QColor m_backgroundColor { 128, 128, 128 };

    // Declared after the document, so that its thread stops before the document goes.
    std::unique_ptr<TPdfTileRenderer> m_tiles;
    TPdfTileKey m_counted; // the page and size last counted in m_renderCount
    int m_renderCount = 0;

    // Lines of text of the shown page (points), found on the first drag.
    QList<QRectF> m_lines;
    int m_linesPage = -1;
    bool m_selecting = false;
    QPointF m_anchor;
    TPdfText m_selection;
};
