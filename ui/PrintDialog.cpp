/*
 * Reaches into Qt's print dialog by object name and adjusts its widgets and printer around the
 * base calls. Opening copies printer state into the widgets; accepting sets the page ranges before
 * Qt's accept and the page set after it. A widget that is not found skips its step.
 */
#include "PrintDialog.h"

#include "PrintChoices.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPageRanges>
#include <QPrinter>
#include <QSpinBox>

namespace {

// Names of the parts in Qt's dialog.
const QString Copies = QStringLiteral("copies");
const QString PagesButton = QStringLiteral("pagesRadioButton");
const QString PagesField = QStringLiteral("pagesLineEdit");
const QString PageSetList = QStringLiteral("pageSetCombo");

}

TPrintDialog::TPrintDialog(QPrinter* printer, QWidget* parent)
    : QPrintDialog(printer, parent)
{
}

void TPrintDialog::setVisible(bool visible)
{
    QPrintDialog::setVisible(visible);
    if (!visible)
        return;
    if (auto* copies = findChild<QSpinBox*>(Copies))
        copies->setValue(printer()->copyCount());
    auto* pages = findChild<QAbstractButton*>(PagesButton);
    // The flag holds the choice made at the last accept; it counts only while the printer still
    // has a page range.
    if (m_pagesChosen && pages && pages->isEnabled() && printer()->printRange() == QPrinter::PageRange)
        pages->setChecked(true);
}

void TPrintDialog::accept()
{
    auto* pages = findChild<QAbstractButton*>(PagesButton);
    auto* field = findChild<QLineEdit*>(PagesField);
    m_pagesChosen = pages && field && pages->isChecked();
    if (m_pagesChosen) {
        // Empty when the text is no range: Qt then says so and the dialog stays open.
        printer()->setPageRanges(QPageRanges::fromString(field->text()));
    }
    QPrintDialog::accept();
    // Still visible means Qt refused to close, so the page set waits for a later accept.
    if (isVisible())
        return;
    auto* pageSet = findChild<QComboBox*>(PageSetList);
    if (pageSet && printer()->outputFormat() == QPrinter::NativeFormat) {
        // A disabled list counts as index 0 and passes an empty value; index 2 passes even.
        const int set = pageSet->isEnabled() ? pageSet->currentIndex() : 0;
        SetQtCupsOption(*printer(), "page-set", set == 1 ? "odd" : set == 2 ? "even" : QByteArray());
    }
}
