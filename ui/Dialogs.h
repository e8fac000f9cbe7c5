#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QPrintDialog;
class QWidget;

// The one seam through which the windows run the system's modal dialogs: message boxes and the
// print dialog. Production runs the plain Qt call; a test installs an answerer that sees what
// would have been shown and answers in place of the user.
class TDialogs {
public:
    TDialogs() = delete;

    struct Message {
        QMessageBox::Icon icon = QMessageBox::Information;
        QString title;
        QString text;
    };
    using MessageAnswerer = std::function<void(QWidget* parent, const Message& message)>;
    // Answers QDialog::Accepted or QDialog::Rejected; on Accepted it has left the choices the
    // user would have made (printer, range, copies) in the dialog's printer.
    using PrintDialogAnswerer = std::function<int(QPrintDialog& dialog)>;
    // Answers a yes-or-no question as the user would.
    using QuestionAnswerer = std::function<bool(QWidget* parent, const Message& message)>;

    // A plain message box with an OK button.
    static void ShowMessage(QWidget* parent, const QString& text);
    // The error box: the window system's critical box with the error's text.
    static void ShowError(QWidget* parent, const QString& text);
    // A question with Sim and Não (Não the default); true for Sim.
    static bool Ask(QWidget* parent, const QString& text);
    // Runs the print dialog modally; QDialog::Accepted or QDialog::Rejected.
    static int ExecPrintDialog(QPrintDialog& dialog);

    // Null restores the plain Qt call.
    static void setMessageAnswerer(MessageAnswerer answerer);
    static void setPrintDialogAnswerer(PrintDialogAnswerer answerer);
    static void setQuestionAnswerer(QuestionAnswerer answerer);
};
