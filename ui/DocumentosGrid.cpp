#include "DocumentosGrid.h"

#include "DocumentosModel.h"
#include "FilterHeader.h"
#include "FilterProxy.h"
#include "RepositoryImages.h"

#include <QEvent>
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
    tbvDocumentos->setAccessibleName(QStringLiteral("Documento pendentes para impressão"));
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
    tbvDocumentos->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tbvDocumentos->verticalHeader()->setFixedWidth(qRound(12 * scale) + 2);
    FHeader->setSectionResizeMode(QHeaderView::Interactive);
    FHeader->setStretchLastSection(false);
    FHeader->setSectionsClickable(false);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QStringList names;
    QStringList captions;
    for (int column = 0; column < TDocumentosModel::ColumnCount; ++column) {
        names << QString::fromLatin1(TDocumentosModel::columnInfo(column).name);
        captions << QString::fromUtf8(TDocumentosModel::columnInfo(column).caption);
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
    for (int column = 0; column < TDocumentosModel::ColumnCount; ++column) {
        const bool last = column == TDocumentosModel::ColumnCount - 1;
        const int width
            = last ? available - used : TDocumentosModel::columnInfo(column).width * available / designed;
        FHeader->resizeSection(column, qMax(width, 10));
        used += width;
    }
    tbvDocumentos->resizeRowsToContents();
}
