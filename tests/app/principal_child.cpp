// The main window in a process of its own, for the tests that end it during a wait: it signs in,
// prints the row of id_doc_ctrl_usr (the print window answered by writing one print down and
// registering it) and says "esperando" once the window waits for the service in the phase asked
// for. With "fechar" a line on its standard input then closes the window as Fechar does; with
// "sinal" the test sends SIGTERM.
// Arguments: fechar|sinal download|registro|bloqueio folder base-url company-token email password id

#include "DocumentosGrid.h"
#include "DocumentosModel.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "LoginAcesso.h"
#include "ModalDriver.h"
#include "RepositoryImages.h"
#include "SessionDriver.h"
#include "TerminationSignal.h"
#include "TestFolder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 9) {
        std::fputs(
            "usage: principal_child fechar|sinal download|registro folder base-url company-token email "
            "password id\n",
            stderr);
        return 2;
    }
    const bool fechar = args[1] == QLatin1String("fechar");
    const bool noRegistro = args[2] != QLatin1String("download");
    const int id = args[8].toInt();
    useTestProgramFolder(args[3]);
    gv().setBaseURL(args[4]);
    gv().setTokenCompany(args[5]);

    TdmRepository repository;
    auto window = std::make_unique<TfrmGEDPrinterPrincipal>(ComporPrograma());
    window->setAbrirDocumento([](TPrintSession& sessao, QWidget*) { imprimirSemJanela(sessao, 1); });
    const TTerminationSignal termination([&] {
        window->close();
        QCoreApplication::quit();
    });
    whenModal<TfrmLogin>([&args](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(args[6]);
        dialog.edtSenha->setText(args[7]);
        dialog.btnOK->click();
    });

    bool printing = false;
    bool told = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TServiceCall* call = window->Chamada();
        if (!printing && window->Logado() && window->tbDocumentos() && !call->running()) {
            QTableView* view = window->grid()->view();
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, TDocumentosModel::ID);
                if (index.data().toInt() == id)
                    view->setCurrentIndex(index);
            }
            printing = true;
            QTimer::singleShot(
                0, window->findChild<QAction*>(QStringLiteral("actImprimir")), &QAction::trigger);
            return;
        }
        const bool phase
            = call->kind() == (noRegistro ? TServiceCall::Kind::Background : TServiceCall::Kind::Cancelable);
        if (printing && !told && call->running() && window->Processando() && phase) {
            told = true;
            std::puts("esperando");
            std::fflush(stdout);
        }
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        input.setEnabled(false);
        if (fechar)
            window->findChild<QAction*>(QStringLiteral("actFechar"))->trigger();
    });
    watch.start();
    window->show();
    return app.exec();
}
