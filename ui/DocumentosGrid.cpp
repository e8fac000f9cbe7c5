#include "DocumentosGrid.h"

#include "DocumentosModel.h"
#include "FilterHeader.h"
#include "FilterProxy.h"
#include "RepositoryImages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Cells with a line at their right edge only: vertical grid lines.
class TVerticalLinesDelegate : public QStyledItemDelegate {
public:
    TVerticalLinesDelegate(QColor color, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_color(color)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(m_color);
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

private:
    QColor m_color;
};

QString rgb(const QColor& color)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

} // namespace

TDocumentosGrid::TDocumentosGrid(double scale, QWidget* parent)
    : QFrame(parent)
    , FModel(new TDocumentosModel(this))
    , FProxy(new TFilterProxy(this))
    , tbvDocumentos(new QTableView(this))
    , FHeader(new TFilterHeader(tbvDocumentos))
    , FFooter(new QFrame(this))
{
    setObjectName(QStringLiteral("dbgDocumentos"));
    setFrameShape(QFrame::StyledPanel);
    FProxy->setSourceModel(FModel);

    tbvDocumentos->setObjectName(QStringLiteral("tbvDocumentos"));
    tbvDocumentos->setAccessibleName(
        QCoreApplication::translate("TDocumentosGrid", "Documento pendentes para impressão"));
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
    tbvDocumentos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    connect(tbvDocumentos->horizontalScrollBar(), &QScrollBar::valueChanged, FHeader,
        &TFilterHeader::placeFilters);

    FFooter->setObjectName(QStringLiteral("tbvDocumentosFooter"));
    FFooter->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbvDocumentos, 1);
    layout->addWidget(FFooter);
    setFocusProxy(tbvDocumentos);
    setTabOrder(FHeader->prompt(), tbvDocumentos);

    applyStyles(scale);
    tbvDocumentos->viewport()->installEventFilter(this);
    connect(FProxy, &QAbstractItemModel::modelReset, this, &TDocumentosGrid::ensureCurrentRow);
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, &TDocumentosGrid::ensureCurrentRow);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, &TDocumentosGrid::ensureCurrentRow);
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, &TDocumentosGrid::ensureCurrentRow);
    connect(FProxy, &QAbstractItemModel::modelReset, this, &TDocumentosGrid::resizeRows);
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, &TDocumentosGrid::resizeRows);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, &TDocumentosGrid::resizeRows);
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, &TDocumentosGrid::resizeRows);
    connect(FProxy, &QAbstractItemModel::dataChanged, this, &TDocumentosGrid::resizeRows);
    // A column the user widens or narrows changes the rows' heights.
    connect(FHeader, &QHeaderView::sectionResized, this, [this] {
        if (!FFitting)
            resizeRows();
    });
    connect(tbvDocumentos->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &TDocumentosGrid::sizeVisibleRows);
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
    tbvDocumentos->setStyleSheet(
        QStringLiteral("QHeaderView::section:horizontal { background-color: %1; color: %2; padding: 2px 4px;"
                       " border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; }"
                       "QHeaderView::section:vertical { background-color: %4; border: none;"
                       " border-bottom: 1px solid %3; }"
                       "QHeaderView QLineEdit, QHeaderView QPushButton { background-color: %5; color: %2;"
                       " border: none; border-bottom: 1px solid %3; }"
                       "QHeaderView QPushButton { color: gray; text-align: left; padding-left: 6px; }"
                       "QHeaderView QPushButton:focus { color: %2; border: 1px dotted %2; }")
            .arg(rgb(styles.header), rgb(styles.text), rgb(line), rgb(styles.indicator),
                rgb(styles.filterBox)));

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

// A row of the view by its record: the id and which of that id's rows it is (a record with two
// files has two rows), so that a newer list finds it again wherever it moved.
using RowKey = QPair<QString, int>;

QList<RowKey> rowKeys(const QAbstractItemModel& model)
{
    QList<RowKey> keys;
    QHash<QString, int> seen;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString id = model.index(row, TDocumentosModel::ID).data().toString();
        keys.append({ id, seen[id]++ });
    }
    return keys;
}

} // namespace

void TDocumentosGrid::replaceTable(TFDMemTable* table)
{
    QItemSelectionModel* selection = tbvDocumentos->selectionModel();
    const QList<RowKey> before = rowKeys(*FProxy);
    const QModelIndex current = tbvDocumentos->currentIndex();
    const RowKey currentKey = current.isValid() ? before.value(current.row()) : RowKey();
    QList<QPair<RowKey, int>> selected;
    for (const QModelIndex& index : selection->selectedIndexes())
        selected.append({ before.value(index.row()), index.column() });
    const int scroll = tbvDocumentos->verticalScrollBar()->value();

    FModel->setTable(table);

    const QList<RowKey> after = rowKeys(*FProxy);
    const int currentRow = current.isValid() ? int(after.indexOf(currentKey)) : -1;
    if (currentRow < 0)
        return; // the record is gone: the grid starts again at the top
    QItemSelection restored;
    for (const auto& [key, column] : std::as_const(selected)) {
        const int row = int(after.indexOf(key));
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

void TDocumentosGrid::ensureCurrentRow()
{
    if (!tbvDocumentos->currentIndex().isValid() && FProxy->rowCount() > 0)
        tbvDocumentos->setCurrentIndex(FProxy->index(0, 0));
}

bool TDocumentosGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tbvDocumentos->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QFrame::eventFilter(watched, event);
}

// The designed widths, scaled together so that the columns fill the grid's width.
void TDocumentosGrid::fitColumns()
{
    const int available = tbvDocumentos->viewport()->width();
    int designed = 0;
    for (int column = 0; column < TDocumentosModel::ColumnCount; ++column)
        designed += TDocumentosModel::columnInfo(column).width;
    int used = 0;
    FFitting = true;
    for (int column = 0; column < TDocumentosModel::ColumnCount; ++column) {
        const bool last = column == TDocumentosModel::ColumnCount - 1;
        const int width
            = last ? available - used : TDocumentosModel::columnInfo(column).width * available / designed;
        FHeader->resizeSection(column, qMax(width, 10));
        used += width;
    }
    FFitting = false;
    resizeRows();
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
    tbvDocumentos->resizeRowToContents(row);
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
