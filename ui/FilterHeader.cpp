#include "FilterHeader.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

const QString TFilterHeader::kPrompt = QStringLiteral("Click aqui para definir filtro");

TFilterHeader::TFilterHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , FPrompt(new QPushButton(kPrompt, this))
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
    FClearButtons = false;
    for (int column = 0; column < names.size(); ++column) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(names[column] + QStringLiteral("Filtro"));
        edit->setAccessibleName(QStringLiteral("Filtro: %1").arg(captions.value(column)));
        edit->setFrame(false);
        connect(edit, &QLineEdit::textChanged, this,
            [this, column](const QString& text) { emit filterChanged(column, text); });
        FEdits.append(edit);
    }
    for (int column = 1; column < FEdits.size(); ++column)
        setTabOrder(FEdits[column - 1], FEdits[column]);
    updateGeometries();
    updatePrompt();
}

int TFilterHeader::stripHeight() const
{
    return FEdits.isEmpty() ? 0 : FPrompt->sizeHint().height() + 2;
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
    if (FEdits.isEmpty())
        return;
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
    // The clear buttons take their icon from the icon theme, slow to load the first time: they
    // come when the row first shows rather than while the window is built.
    if (showEdits && !FClearButtons) {
        FClearButtons = true;
        for (QLineEdit* edit : std::as_const(FEdits))
            edit->setClearButtonEnabled(true);
    }
    for (QLineEdit* edit : std::as_const(FEdits))
        edit->setVisible(showEdits);
    FPrompt->setVisible(!showEdits && !FEdits.isEmpty());
}
