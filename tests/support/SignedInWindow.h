#pragma once

#include "DocService.h"
#include "GEDPrinterPrincipal.h"
#include "LoginAcesso.h"
#include "ModalDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Shows the main window and answers its start-up sign-in as Ana; returns once her list is shown,
// no call is out and the window is the one looked at again, as the window manager gives it back.
inline void showSignedInAsAna(TfrmGEDPrinterPrincipal& window)
{
    whenModal<TfrmLogin>([](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(QString::fromLatin1(DocServiceProcess::kAna));
        dialog.edtSenha->setText(QString::fromLatin1(DocServiceProcess::kDemoPassword));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(window.Logado());
    QTRY_VERIFY(window.tbDocumentos());
    QTRY_VERIFY(!window.ChamadaEmAndamento());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}
