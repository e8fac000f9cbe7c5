#pragma once

#include "GEDPrinterPrincipal.h"
#include "LoginAcesso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// Shows the main window and answers the sign-in dialog it opens on its first activation, as a
// user would; waits until the first list has come. True when the user is signed in.
inline bool signInThroughWindow(
    TfrmGEDPrinterPrincipal& window, const QString& email, const QString& password, int timeoutMs)
{
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto* dialog = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer.stop();
        dialog->edtUsuario->setText(email);
        dialog->edtSenha->setText(password);
        dialog->btnOK->click();
    });
    answer.start();
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.Logado() && window.tbDocumentos()) && waited.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.Logado();
}
