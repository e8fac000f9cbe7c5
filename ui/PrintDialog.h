#pragma once

#include <QPrintDialog>

// The system print dialog, with what Qt's own dialog on Linux (Qt 6.4) lacks:
// - it shows the printer's copies each time it opens (Qt reads them only when the dialog is built
//   or another printer is picked in it);
// - a range typed into "Pages" is accepted the first time (Qt checks the printer's ranges before
//   copying the field into them, so a first one was refused and a later one passed on the old
//   ranges), and stays the range choice when the dialog opens again (Qt shows it as From-To);
// - odd and even pages are counted by the document's page numbers, as the queue counts them
//   (Qt counts them from the first page of a range, because its own printing prints only those).
// Where the dialog is made otherwise these parts are missing and it works as Qt's.
class TPrintDialog : public QPrintDialog {
    Q_OBJECT

public:
    explicit TPrintDialog(QPrinter* printer, QWidget* parent = nullptr);

    void setVisible(bool visible) override;
    void accept() override;

private:
    bool m_pagesChosen = false;
};
