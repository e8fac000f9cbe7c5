/*
 * Lays a strip over a margin kept free under the header's sections and shows in it either one
 * prompt button or a line edit per column. setFilterColumns only stores the names; makeEdits
 * builds the edits at the first opening, and their text changes go out as filterChanged with the
 * column. FOpen and the texts together decide in updatePrompt which of the two is visible.
 * Positions are set in placeFilters alone, so layout, resize, move and section changes all end
 * there.
 */
#include "FilterHeader.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>

const char* const TFilterHeader::kPrompt
    = QT_TRANSLATE_NOOP("TFilterHeader", "Click aqui para definir filtro");

TFilterHeader::TFilterHeader(QWidget* stripHost, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , FStripHost(stripHost)
    , FStrip(new QWidget(stripHost))
    , FPrompt(new QPushButton(tr(kPrompt), FStrip))
{
    FStrip->setObjectName(QStringLiteral("FilterRow"));
    FStrip->setAttribute(Qt::WA_StyledBackground);
    FPrompt->setObjectName(QStringLiteral("FilterRowPrompt"));
    FPrompt->setFlat(true);
    FPrompt->setFocusPolicy(Qt::StrongFocus);
    // eventFilter notes where the mouse went down, because clicked carries no position.
    FPrompt->installEventFilter(this);
    connect(FPrompt, &QPushButton::clicked, this, [this] {
        // A click opens the column it landed on; Space or Enter the view's current one.
        const int column = FPressX >= 0 ? logicalIndexAt(FPressX) : -1;
        // Forgotten once used, so that a later click without a mouse press does not reopen this
        // column.
        FPressX = -1;
        openFilters(column);
    });
    connect(this, &QHeaderView::sectionResized, this, &TFilterHeader::placeFilters);
    connect(this, &QHeaderView::sectionMoved, this, &TFilterHeader::placeFilters);
    // The row closes again when the focus leaves it with every filter empty.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving to no widget at all also counts as leaving. A row with a filter set stays
        // visible even so, because updatePrompt checks the texts too.
        if (FOpen && !FEdits.contains(now)) {
            FOpen = false;
            updatePrompt();
        }
    });
}

void TFilterHeader::setFilterColumns(const QStringList& names, const QStringList& captions)
{
    qDeleteAll(FEdits);
    FEdits.clear();
    FOpen = false;
    // The names must be in place before updateGeometries, since stripHeight reserves no room while
    // they are empty.
    FNames = names;
    FCaptions = captions;
    updateGeometries();
    updatePrompt();
}

QLineEdit* TFilterHeader::filterEdit(int column) const
{
    // An index outside the list gives null as well.
    return FEdits.value(column);
}

// The edits are made when the row first opens: the window shows sooner without them, and
// their clear buttons take an icon from the icon theme, slow to load the first time.
void TFilterHeader::makeEdits()
{
    if (!FEdits.isEmpty())
        return;
    for (int column = 0; column < FNames.size(); ++column) {
        auto* edit = new QLineEdit(FStrip);
        const QString caption = FCaptions.value(column);
        edit->setObjectName(FNames[column] + QStringLiteral("Filtro"));
        edit->setAccessibleName(caption);
        edit->setAccessibleDescription(tr("Filtro da coluna %1").arg(caption));
        edit->setFrame(false);
        edit->setClearButtonEnabled(true);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this,
            [this, column](const QString& text) { emit filterChanged(column, text); });
        // An edit's position in the list is its column number; eventFilter and placeFilters rely
        // on that.
        FEdits.append(edit);
    }
    // After the list, in the columns' order.
    setTabOrder(FPrompt, FEdits.first());
    for (int column = 1; column < FEdits.size(); ++column)
        setTabOrder(FEdits[column - 1], FEdits[column]);
    placeFilters();
}

int TFilterHeader::stripHeight() const
{
    return FNames.isEmpty() ? 0 : FPrompt->sizeHint().height() + 2;
}

// The caption's width in the header's font and the section's margins around it, as the style
// lays out the label (the view's own measure counts a bold caption).
int TFilterHeader::captionWidth(int column) const
{
    if (!model())
        return 0;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = column;
    // A trial section 1000 pixels wide, used only to learn the margins: if the style leaves 992
    // for the label, a 60 pixel caption needs 60 + 1000 - 992 + 1 = 69.
    option.rect = QRect(0, 0, 1000, qMax(1, height()));
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    const QString caption = model()->headerData(column, orientation()).toString();
    return fontMetrics().horizontalAdvance(caption) + option.rect.width() - label.width() + 1;
}

int TFilterHeader::currentColumn() const
{
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() ? current.column() : 0;
}

QSize TFilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.rheight() += stripHeight();
    return size;
}

void TFilterHeader::updateGeometries()
{
    // Takes from the viewport the height that sizeHint added, so the sections keep their own
    // height and the strip gets the rest.
    setViewportMargins(0, 0, 0, stripHeight());
    QHeaderView::updateGeometries();
    placeFilters();
}

void TFilterHeader::resizeEvent(QResizeEvent* event)
{
    QHeaderView::resizeEvent(event);
    placeFilters();
}

void TFilterHeader::moveEvent(QMoveEvent* event)
{
    QHeaderView::moveEvent(event);
    placeFilters();
}

void TFilterHeader::placeFilters()
{
    const int height = stripHeight();
    // QRect's bottom is the last row inside it: a viewport at 0 with height 24 ends at 23, and the
    // strip starts at 24.
    const QPoint top(0, viewport()->geometry().bottom() + 1);
    // mapTo needs a real ancestor, so the point stays unmapped while the header is not inside the
    // host.
    const QPoint origin = FStripHost->isAncestorOf(this) ? mapTo(FStripHost, top) : top;
    FStrip->setGeometry(origin.x(), origin.y(), viewport()->width(), height);
    FStrip->raise();
    // Positions are asked by logical column and include the scroll offset, so an edit follows its
    // section when that is moved or scrolled.
    for (int column = 0; column < FEdits.size(); ++column)
        FEdits[column]->setGeometry(sectionViewportPosition(column), 0, sectionSize(column), height);
    FPrompt->setGeometry(0, 0, viewport()->width(), height);
}

void TFilterHeader::openFilters(int column)
{
    if (FNames.isEmpty())
        return;
    makeEdits();
    // A column out of range, such as -1 or a click beyond the last section, falls back to the
    // current one, held within the edits.
    if (column < 0 || column >= FEdits.size())
        column = qBound(0, currentColumn(), int(FEdits.size()) - 1);
    FOpen = true;
    // The edit takes the focus before the prompt that may hold it hides.
    for (QLineEdit* edit : std::as_const(FEdits))
        edit->show();
    FEdits[column]->setFocus(Qt::ShortcutFocusReason);
    FEdits[column]->selectAll();
    updatePrompt();
}

void TFilterHeader::clearFilters()
{
    // Clearing an edit that had text emits filterChanged for its column through textChanged.
    for (QLineEdit* edit : std::as_const(FEdits))
        edit->clear();
    FOpen = FOpen && FEdits.contains(QApplication::focusWidget());
    updatePrompt();
}

bool TFilterHeader::hasFilter() const
{
    for (const QLineEdit* edit : std::as_const(FEdits))
        if (!edit->text().isEmpty())
            return true;
    return false;
}

bool TFilterHeader::eventFilter(QObject* watched, QEvent* event)
{
    // The prompt's events are only observed and then passed on, so the button still clicks. A key
    // press drops the stored position, which makes Space use the current column.
    if (watched == FPrompt) {
        if (event->type() == QEvent::MouseButtonPress)
            FPressX = qRound(static_cast<QMouseEvent*>(event)->position().x());
        else if (event->type() == QEvent::KeyPress)
            FPressX = -1;
        return QHeaderView::eventFilter(watched, event);
    }
    // Gives -1 for a watched object that is not one of the edits: the cast then yields null, which
    // the list does not hold.
    const int column = int(FEdits.indexOf(qobject_cast<QLineEdit*>(watched)));
    if (column >= 0 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // The first Escape empties the edit, the next one goes back to the list.
            if (!FEdits[column]->text().isEmpty())
                FEdits[column]->clear();
            else
                emit leaveFilters(column, false);
            return true;
        }
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            emit leaveFilters(column, true);
            return true;
        }
    }
    return QHeaderView::eventFilter(watched, event);
}

void TFilterHeader::updatePrompt()
{
    // A filter that is set keeps the edits in view after the focus has left, so the prompt never
    // hides an active filter.
    const bool showEdits = FOpen || hasFilter();
    for (QLineEdit* edit : std::as_const(FEdits))
        edit->setVisible(showEdits);
    FPrompt->setVisible(!showEdits && !FNames.isEmpty());
    FStrip->setVisible(!FNames.isEmpty());
}
