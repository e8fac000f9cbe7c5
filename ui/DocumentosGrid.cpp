#include "DocumentosGrid.h"

#include "FilterHeader.h"
#include "FilterProxy.h"
#include "RepositoryImages.h"

#include <QApplication>
#include <QCache>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// Cells with a line at their right edge only: vertical grid lines. A cell too small for its text
// shows the whole text as its tooltip. The texts are laid out once for their width and kept: a
// refresh repaints the same texts, and laying them out again was most of its painting.
class TVerticalLinesDelegate : public QStyledItemDelegate {
public:
    TVerticalLinesDelegate(QColor color, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_color(color)
        , m_laidOut(8192)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // The style draws the cell without its text, as it would with it: the text is drawn here,
        // in the rectangle and with the margins the style gives it (its text rectangle does not
        // depend on the text; asked with it, the style lays the text out only to measure it).
        const QString text = item.text;
        item.text.clear();
        QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        if (!text.isEmpty()) {
            painter->save();
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            textRect.adjust(margin, 0, -margin, 0);
            const TLaidOut* laidOut = layout(text, textRect.width(), item.font);
            const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                : (item.state & QStyle::State_Active)                                ? QPalette::Normal
                                                                                     : QPalette::Inactive;
            painter->setPen(item.palette.color(
                group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            painter->setFont(item.font);
            painter->setClipRect(textRect, Qt::IntersectClip);
            // Centred as the style centres it.
            const int top = textRect.top() + (textRect.height() - int(laidOut->height)) / 2;
            laidOut->text.draw(painter, QPointF(textRect.left(), top));
            painter->restore();
        }
        painter->save();
        painter->setPen(m_color);
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data().toString();
        const QSize needed = sizeHint(option, index);
        if (!text.isEmpty()
            && (needed.width() > option.rect.width() || needed.height() > option.rect.height()))
            QToolTip::showText(
                event->globalPos(), QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()), view, option.rect);
        else
            QToolTip::hideText();
        return true;
    }

private:
    struct TLaidOut {
        QTextLayout text;
        qreal height = 0;
    };

    // Lines as the style breaks them: word wrap, no leading between them.
    const TLaidOut* layout(const QString& text, int width, const QFont& font) const
    {
        if (font != m_font) {
            m_laidOut.clear();
            m_font = font;
        }
        const QPair<int, QString> key(width, text);
        if (const TLaidOut* known = m_laidOut.object(key))
            return known;
        auto* laidOut = new TLaidOut;
        laidOut->text.setText(text);
        laidOut->text.setFont(font);
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WordWrap);
        laidOut->text.setTextOption(wrap);
        laidOut->text.setCacheEnabled(true);
        laidOut->text.beginLayout();
        for (QTextLine line = laidOut->text.createLine(); line.isValid(); line = laidOut->text.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, laidOut->height));
            laidOut->height += line.height();
        }
        laidOut->text.endLayout();
        m_laidOut.insert(key, laidOut);
        return laidOut;
    }

    QColor m_color;
    mutable QCache<QPair<int, QString>, TLaidOut> m_laidOut;
    mutable QFont m_font;
};

QString rgb(const QColor& color)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

} // namespace

TDocumentosGrid::TDocumentosGrid(double scale, QWidget* parent)
    : QFrame(parent)
    , FScale(scale)
    , FModel(new TDocumentosModel(this))
    , FProxy(new TFilterProxy(this))
    , tbvDocumentos(new QTableView(this))
    , FHeader(new TFilterHeader(this, tbvDocumentos))
    , FFooter(new QFrame(this))
{
    setObjectName(QStringLiteral("dbgDocumentos"));
    setFrameShape(QFrame::StyledPanel);
    FProxy->setSourceModel(FModel);

    tbvDocumentos->setObjectName(QStringLiteral("tbvDocumentos"));
    tbvDocumentos->setAccessibleName(tr("Documento pendentes para impressão"));
    tbvDocumentos->setFrameShape(QFrame::NoFrame);
    tbvDocumentos->setHorizontalHeader(FHeader);
    tbvDocumentos->setModel(FProxy);
    tbvDocumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbvDocumentos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tbvDocumentos->setSelectionBehavior(QAbstractItemView::SelectItems);
    tbvDocumentos->setTabKeyNavigation(false);
    tbvDocumentos->setShowGrid(false);
    tbvDocumentos->setWordWrap(true);
    tbvDocumentos->setAlternatingRowColors(true);
    // Only where the captions alone are wider than the grid.
    tbvDocumentos->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Rows are sized to their text as they come into view: sizing all of them at each refresh
    // lays out the text of every cell.
    tbvDocumentos->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tbvDocumentos->verticalHeader()->setFixedWidth(qRound(12 * scale) + 2);
    FHeader->setSectionResizeMode(QHeaderView::Interactive);
    FHeader->setStretchLastSection(false);
    FHeader->setSectionsClickable(false);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QStringList names;
    QStringList captions;
    for (int column = 0; column < TDocumentosModel::ColumnCount; ++column) {
        names << QString::fromLatin1(TDocumentosModel::columnInfo(column).name);
        captions << TDocumentosModel::tr(TDocumentosModel::columnInfo(column).caption);
    }
    FHeader->setFilterColumns(names, captions);
    connect(FHeader, &TFilterHeader::filterChanged, FProxy, &TFilterProxy::setColumnFilter);
    connect(FHeader, &TFilterHeader::leaveFilters, this, &TDocumentosGrid::leaveFilters);
    connect(tbvDocumentos->horizontalScrollBar(), &QScrollBar::valueChanged, FHeader,
        &TFilterHeader::placeFilters);

    // Wherever the focus is in the window.
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setObjectName(QStringLiteral("atalhoFiltrar"));
    connect(find, &QShortcut::activated, this, &TDocumentosGrid::openFilters);
    auto* clear = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    clear->setObjectName(QStringLiteral("atalhoLimparFiltros"));
    connect(clear, &QShortcut::activated, this, &TDocumentosGrid::clearFilters);

    FFooter->setObjectName(QStringLiteral("tbvDocumentosFooter"));
    FFooter->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbvDocumentos, 1);
    layout->addWidget(FFooter);
    setFocusProxy(tbvDocumentos);
    // The filter row follows the list in the tab chain.
    setTabOrder(tbvDocumentos, FHeader->prompt());

    applyStyles(scale);
    tbvDocumentos->viewport()->installEventFilter(this);
    const auto rowsChanged = [this] {
        ensureCurrentRow();
        resizeRows();
        describeRows();
    };
    connect(FProxy, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(FProxy, &QAbstractItemModel::dataChanged, this, &TDocumentosGrid::resizeRows);
    // A column the user widens or narrows changes the others and the rows' heights.
    connect(FHeader, &QHeaderView::sectionResized, this, [this](int column) {
        if (!FFitting)
            columnResized(column);
    });
    connect(tbvDocumentos->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &TDocumentosGrid::sizeVisibleRows);
    describeRows();
}

// The view and the models are deleted after this part of the object is gone; what they signal
// while they go must not reach it.
TDocumentosGrid::~TDocumentosGrid()
{
    tbvDocumentos->viewport()->removeEventFilter(this);
    FProxy->disconnect(this);
    FHeader->disconnect(this);
    tbvDocumentos->verticalScrollBar()->disconnect(this);
}

void TDocumentosGrid::applyStyles(double scale)
{
    const TGridStyles& styles = EstilosGrid();
    QFont font(styles.fontFamily);
    font.setPixelSize(qMax(1, qRound(styles.fontPixelSize * scale)));
    tbvDocumentos->setFont(font);
    FHeader->strip()->setFont(font);

    QPalette palette = tbvDocumentos->palette();
    palette.setColor(QPalette::Window, styles.background);
    palette.setColor(QPalette::Base, styles.contentEven);
    palette.setColor(QPalette::AlternateBase, styles.contentOdd);
    palette.setColor(QPalette::Text, styles.text);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, styles.inactiveSelection);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, styles.text);
    tbvDocumentos->setPalette(palette);

    const QColor line = styles.header.darker(130);
    tbvDocumentos->setItemDelegate(new TVerticalLinesDelegate(styles.contentOdd.darker(115), this));
    // On the headers and the filter row only: cells painted through a style sheet cost a
    // refresh more than their text.
    const QString sheet = QStringLiteral(
        "QHeaderView::section:horizontal { background-color: %1; color: %2; padding: 2px 4px;"
        " border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; }"
        "QHeaderView::section:vertical { background-color: %4; border: none;"
        " border-bottom: 1px solid %3; }"
        "#FilterRow { background-color: %5; border-bottom: 1px solid %3; }"
        "#FilterRow QLineEdit, #FilterRow QPushButton { background-color: %5; color: %2;"
        " border: none; border-right: 1px solid %3; }"
        "#FilterRow QLineEdit:focus { border: 1px solid %2; }"
        "#FilterRow QPushButton { color: gray; text-align: left; padding-left: 6px; }"
        "#FilterRow QPushButton:focus { color: %2; border: 1px dotted %2; }")
                              .arg(rgb(styles.header), rgb(styles.text), rgb(line), rgb(styles.indicator),
                                  rgb(styles.filterBox));
    for (QWidget* styled : { static_cast<QWidget*>(FHeader),
             static_cast<QWidget*>(tbvDocumentos->verticalHeader()), FHeader->strip() })
        styled->setStyleSheet(sheet);

    QPalette footer = FFooter->palette();
    footer.setColor(QPalette::Window, styles.footer);
    footer.setColor(QPalette::WindowText, styles.footerText);
    FFooter->setPalette(footer);
    FFooter->setFixedHeight(QFontMetrics(font).height() + 6);
}

void TDocumentosGrid::setTable(TFDMemTable* table)
{
    FModel->setTable(table);
}

namespace {

// A row by its record: the id and which of that id's rows it is in the table (a record with two
// files has two rows), so that a newer list finds it again wherever it moved.
using RowKey = QPair<QString, int>;

} // namespace

// Only the rows that hold the focus or the selection are looked for, by their keys: the list
// is read once before and once after, without going through the view's model.
void TDocumentosGrid::replaceTable(TFDMemTable* table)
{
    QItemSelectionModel* selection = tbvDocumentos->selectionModel();
    const QModelIndex current = tbvDocumentos->currentIndex();
    const QModelIndexList selectedIndexes = selection->selectedIndexes();
    QHash<int, RowKey> keyOfRow; // source row before -> key
    QSet<QString> wanted;
    auto want = [&](const QModelIndex& index) {
        const int row = FProxy->mapToSource(index).row();
        if (row >= 0 && !keyOfRow.contains(row)) {
            keyOfRow.insert(row, {});
            wanted.insert(FModel->text(row, TDocumentosModel::ID));
        }
    };
    if (current.isValid())
        want(current);
    for (const QModelIndex& index : selectedIndexes)
        want(index);
    QHash<QString, int> seen;
    for (int row = 0, rows = FModel->rowCount(); row < rows && !wanted.isEmpty(); ++row) {
        const QString id = FModel->text(row, TDocumentosModel::ID);
        if (!wanted.contains(id))
            continue;
        const int occurrence = seen[id]++;
        if (keyOfRow.contains(row))
            keyOfRow[row] = { id, occurrence };
    }
    auto keyOf = [&](const QModelIndex& index) { return keyOfRow.value(FProxy->mapToSource(index).row()); };
    const RowKey currentKey = current.isValid() ? keyOf(current) : RowKey();
    QList<QPair<RowKey, int>> selected;
    selected.reserve(selectedIndexes.size());
    for (const QModelIndex& index : selectedIndexes)
        selected.append({ keyOf(index), index.column() });
    const int scroll = tbvDocumentos->verticalScrollBar()->value();

    FModel->setTable(table);

    QHash<RowKey, int> rowOfKey; // key -> source row after
    seen.clear();
    for (int row = 0, rows = FModel->rowCount(); row < rows && !wanted.isEmpty(); ++row) {
        const QString id = FModel->text(row, TDocumentosModel::ID);
        if (wanted.contains(id))
            rowOfKey.insert({ id, seen[id]++ }, row);
    }
    auto viewRow = [&](const RowKey& key) {
        const int row = rowOfKey.value(key, -1);
        return row < 0 ? -1 : FProxy->mapFromSource(FModel->index(row, 0)).row();
    };
    const int currentRow = current.isValid() ? viewRow(currentKey) : -1;
    if (currentRow < 0)
        return; // the record is gone: the grid starts again at the top
    QItemSelection restored;
    for (const auto& [key, column] : std::as_const(selected)) {
        const int row = viewRow(key);
        if (row >= 0)
            restored.select(FProxy->index(row, column), FProxy->index(row, column));
    }
    selection->setCurrentIndex(FProxy->index(currentRow, current.column()), QItemSelectionModel::NoUpdate);
    selection->select(restored, QItemSelectionModel::ClearAndSelect);
    tbvDocumentos->verticalScrollBar()->setValue(scroll);
}

void TDocumentosGrid::tableReset()
{
    FModel->tableReset();
}

void TDocumentosGrid::rowChanged(int row)
{
    FModel->rowChanged(row);
}

int TDocumentosGrid::focusedRow() const
{
    const QModelIndex current = tbvDocumentos->currentIndex();
    return current.isValid() ? FProxy->mapToSource(current).row() : -1;
}

QList<int> TDocumentosGrid::userColumnWidths() const
{
    return QList<int>(FUserWidths.begin(), FUserWidths.end());
}

void TDocumentosGrid::setUserColumnWidths(const QList<int>& widths)
{
    for (int column = 0; column < TDocumentosModel::ColumnCount; ++column)
        FUserWidths[std::size_t(column)]
            = column != TDocumentosModel::DescDocumento ? qMax(0, widths.value(column)) : 0;
    fitColumns();
}

void TDocumentosGrid::openFilters()
{
    FHeader->openFilters();
}

void TDocumentosGrid::clearFilters()
{
    FHeader->clearFilters();
}

void TDocumentosGrid::leaveFilters(int column, bool toFirstRow)
{
    tbvDocumentos->setFocus(Qt::OtherFocusReason);
    if (toFirstRow && FProxy->rowCount() > 0) {
        tbvDocumentos->setCurrentIndex(FProxy->index(0, column));
        tbvDocumentos->scrollToTop();
    }
}

// What a screen reader says of the list besides its name: how many rows it shows.
void TDocumentosGrid::describeRows()
{
    const int all = FModel->rowCount();
    tbvDocumentos->setAccessibleDescription(FHeader->hasFilter()
            ? tr("Filtro: %1 de %2 documentos").arg(FProxy->rowCount()).arg(all)
            : tr("Documentos: %1").arg(all));
}

void TDocumentosGrid::ensureCurrentRow()
{
    if (!tbvDocumentos->currentIndex().isValid() && FProxy->rowCount() > 0)
        tbvDocumentos->setCurrentIndex(FProxy->index(0, 0));
}

bool TDocumentosGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tbvDocumentos->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
        FHeader->placeFilters();
    }
    return QFrame::eventFilter(watched, event);
}

// A column the user sized keeps that width (never less than its caption's); the description
// takes what is left.
void TDocumentosGrid::columnResized(int column)
{
    if (column != TDocumentosModel::DescDocumento)
        FUserWidths[std::size_t(column)] = FHeader->sectionSize(column);
    fitColumns();
}

// Each column gets its designed width, at least its caption's; the description gets the rest.
// Where that leaves the description less than its caption, the other columns the grid sizes
// give up room, down to their captions, in proportion to what they have beyond them.
void TDocumentosGrid::fitColumns()
{
    constexpr int count = TDocumentosModel::ColumnCount;
    constexpr int desc = TDocumentosModel::DescDocumento;
    const int available = tbvDocumentos->viewport()->width();
    std::array<int, count> width {};
    std::array<int, count> least {};
    int others = 0;
    int spare = 0;
    for (int column = 0; column < count; ++column) {
        least[column] = FHeader->captionWidth(column);
        if (column == desc)
            continue;
        const int user = FUserWidths[std::size_t(column)];
        width[column] = qMax(
            least[column], user > 0 ? user : qRound(TDocumentosModel::columnInfo(column).width * FScale));
        others += width[column];
        if (user == 0)
            spare += width[column] - least[column];
    }
    const int lacking = qMin(least[desc] - (available - others), spare);
    if (lacking > 0) {
        int given = 0;
        for (int column = 0; column < count; ++column) {
            if (column == desc || FUserWidths[std::size_t(column)] > 0)
                continue;
            const int share = int(qint64(width[column] - least[column]) * lacking / spare);
            width[column] -= share;
            given += share;
        }
        for (int column = 0; column < count && given < lacking; ++column) {
            if (column != desc && FUserWidths[std::size_t(column)] == 0 && width[column] > least[column]) {
                --width[column];
                ++given;
            }
        }
        others -= given;
    }
    width[desc] = qMax(least[desc], available - others);
    bool changed = false;
    FFitting = true;
    for (int column = 0; column < count; ++column) {
        changed = changed || FHeader->sectionSize(column) != width[column];
        FHeader->resizeSection(column, width[column]);
    }
    FFitting = false;
    if (changed) {
        FHeights.clear();
        resizeRows();
    }
}

// Forgets every row's height; the rows in view are sized again now, the others when they show.
void TDocumentosGrid::resizeRows()
{
    FSized.assign(std::size_t(qMax(0, FProxy->rowCount())), false);
    sizeVisibleRows();
}

void TDocumentosGrid::sizeRow(int row)
{
    if (FSized[std::size_t(row)])
        return;
    FSized[std::size_t(row)] = true;
    const int source = FProxy->mapToSource(FProxy->index(row, 0)).row();
    QString texts;
    for (int column = 0; column < TDocumentosModel::ColumnCount; ++column)
        texts += FModel->text(source, column) + QChar(0x1f);
    const auto known = FHeights.constFind(texts);
    if (known != FHeights.cend()) {
        tbvDocumentos->setRowHeight(row, *known);
        return;
    }
    tbvDocumentos->resizeRowToContents(row);
    if (FHeights.size() > 4096)
        FHeights.clear();
    FHeights.insert(texts, tbvDocumentos->rowHeight(row));
}

void TDocumentosGrid::sizeVisibleRows()
{
    const int rows = static_cast<int>(FSized.size());
    if (rows == 0)
        return;
    const int height = tbvDocumentos->viewport()->height();
    // The last page too, so that the scroll bar's range counts the rows' real heights.
    for (int row = rows - 1, used = 0; row >= 0 && used < height; --row) {
        sizeRow(row);
        used += tbvDocumentos->rowHeight(row);
    }
    // Sizing a row moves the ones below it: the rows in view are found after each.
    for (int row = qMax(0, tbvDocumentos->rowAt(0)); row < rows; ++row) {
        sizeRow(row);
        if (tbvDocumentos->rowViewportPosition(row) + tbvDocumentos->rowHeight(row) >= height)
            break;
    }
}
