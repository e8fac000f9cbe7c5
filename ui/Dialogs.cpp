/*
 * Shows message boxes, yes-or-no questions and the print dialog, through Qt or through an
 * installed answerer. Each of the three kinds has one slot shared by all callers, empty until its
 * setter fills it. A call looks in its slot first and runs the Qt dialog only when that slot is
 * empty.
 */
#include "Dialogs.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <utility>

namespace {

TDialogs::MessageAnswerer& messageAnswerer()
{
    // Built on first use, so a setter called during another file's static initialisation still
    // finds a constructed slot.
    static TDialogs::MessageAnswerer answerer;
    return answerer;
}

TDialogs::PrintDialogAnswerer& printDialogAnswerer()
{
    static TDialogs::PrintDialogAnswerer answerer;
    return answerer;
}

TDialogs::QuestionAnswerer& questionAnswerer()
{
    static TDialogs::QuestionAnswerer answerer;
    return answerer;
}

// Information and error boxes share this path and one slot; an answerer can tell them apart only
// by the icon.
void show(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    const TDialogs::Message message { icon, QCoreApplication::applicationName(), text };
    if (messageAnswerer()) {
        messageAnswerer()(parent, message);
        return;
    }
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void TDialogs::ShowMessage(QWidget* parent, const QString& text)
{
    show(parent, QMessageBox::Information, text);
}

void TDialogs::ShowError(QWidget* parent, const QString& text)
{
    show(parent, QMessageBox::Critical, text);
}

bool TDialogs::Ask(QWidget* parent, const QString& text)
{
    const Message message { QMessageBox::Question, QCoreApplication::applicationName(), text };
    if (questionAnswerer())
        return questionAnswerer()(parent, message);
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter answers No; Escape does too, as No is the only button with a rejecting role.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int TDialogs::ExecPrintDialog(QPrintDialog& dialog)
{
    if (printDialogAnswerer())
        return printDialogAnswerer()(dialog);
    return dialog.exec();
}

void TDialogs::setMessageAnswerer(MessageAnswerer answerer)
{
    // The previous answerer is dropped, not stacked.
    messageAnswerer() = std::move(answerer);
}

void TDialogs::setPrintDialogAnswerer(PrintDialogAnswerer answerer)
{
    printDialogAnswerer() = std::move(answerer);
}

void TDialogs::setQuestionAnswerer(QuestionAnswerer answerer)
{
    questionAnswerer() = std::move(answerer);
}
