#include "FilterHeader.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

const char* const TFilterHeader::kPrompt
    = QT_TRANSLATE_NOOP("TFilterHeader", "Click aqui para definir filtro");

TFilterHeader::TFilterHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , FPrompt(new QPushButton(tr(kPrompt), this))
{
    FPrompt->setObjectName(QStringLiteral("FilterRowPrompt"));
    FPrompt->setFlat(true);
    FPrompt->setFocusPolicy(Qt::StrongFocus);
    connect(FPrompt, &QPushButton::clicked, this, &TFilterHeader::openFilters);
    connect(this, &QHeaderView::sectionResized, this, &TFilterHeader::placeFilters);
    connect(this, &QHeaderView::sectionMoved, this, &TFilterHeader::placeFilters);
    // The row closes again when the focus leaves it with every filter empty.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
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
    FNames = names;
    FCaptions = captions;
    updateGeometries();
    updatePrompt();
}

// The edits are made when the row first opens: the window shows sooner without them, and
// their clear buttons take an icon from the icon theme, slow to load the first time.
void TFilterHeader::makeEdits()
{
    if (!FEdits.isEmpty())
        return;
    for (int column = 0; column < FNames.size(); ++column) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(FNames[column] + QStringLiteral("Filtro"));
        edit->setAccessibleName(tr("Filtro: %1").arg(FCaptions.value(column)));
        edit->setFrame(false);
        edit->setClearButtonEnabled(true);
        connect(edit, &QLineEdit::textChanged, this,
            [this, column](const QString& text) { emit filterChanged(column, text); });
        FEdits.append(edit);
    }
    for (int column = 1; column < FEdits.size(); ++column)
        setTabOrder(FEdits[column - 1], FEdits[column]);
    placeFilters();
}

int TFilterHeader::stripHeight() const
{
    return FNames.isEmpty() ? 0 : FPrompt->sizeHint().height() + 2;
}

QSize TFilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.rheight() += stripHeight();
    return size;
}

void TFilterHeader::updateGeometries()
{
    setViewportMargins(0, 0, 0, stripHeight());
    QHeaderView::updateGeometries();
    placeFilters();
}

void TFilterHeader::placeFilters()
{
    const int top = viewport()->geometry().bottom() + 1;
    const int height = stripHeight();
    for (int column = 0; column < FEdits.size(); ++column)
        FEdits[column]->setGeometry(sectionViewportPosition(column), top, sectionSize(column), height);
    FPrompt->setGeometry(0, top, viewport()->width(), height);
}

void TFilterHeader::openFilters()
{
    if (FNames.isEmpty())
        return;
    makeEdits();
    FOpen = true;
    // The first edit takes the focus before the prompt that holds it hides.
    for (QLineEdit* edit : std::as_const(FEdits))
        edit->show();
    FEdits.first()->setFocus(Qt::OtherFocusReason);
    updatePrompt();
}

void TFilterHeader::updatePrompt()
{
    bool anyText = false;
    for (const QLineEdit* edit : std::as_const(FEdits))
        anyText = anyText || !edit->text().isEmpty();
    const bool showEdits = FOpen || anyText;
    for (QLineEdit* edit : std::as_const(FEdits))
        edit->setVisible(showEdits);
    FPrompt->setVisible(!showEdits && !FNames.isEmpty());
}
