#include "Dialogs.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <utility>

namespace {

TDialogs::MessageAnswerer& messageAnswerer()
{
    static TDialogs::MessageAnswerer answerer;
    return answerer;
}

TDialogs::PrintDialogAnswerer& printDialogAnswerer()
{
    static TDialogs::PrintDialogAnswerer answerer;
    return answerer;
}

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

int TDialogs::ExecPrintDialog(QPrintDialog& dialog)
{
    if (printDialogAnswerer())
        return printDialogAnswerer()(dialog);
    return dialog.exec();
}

void TDialogs::setMessageAnswerer(MessageAnswerer answerer)
{
    messageAnswerer() = std::move(answerer);
}

void TDialogs::setPrintDialogAnswerer(PrintDialogAnswerer answerer)
{
    printDialogAnswerer() = std::move(answerer);
}
