// A client that registers one print through the journal ("registrar") or sends the waiting ones
// again ("reenviar"), and waits for the answer; the journal test kills it mid-request. With
// "anotar" it writes qtde_impressao prints of id_doc_ctrl_usr down, one after the other, and
// prints each one's id once it is written, for the tests of clients sharing one journal.
// Arguments: registrar|reenviar|anotar folder base-url company-token company user id_doc_ctrl_usr
// qtde_impressao; the bearer token comes on standard input.

#include "GV.h"
#include "PrintJournal.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 9) {
        std::fputs(
            "usage: printjournal_client registrar|reenviar|anotar folder base-url company-token company user "
            "id qtde\n",
            stderr);
        return 2;
    }
    std::string token;
    std::getline(std::cin, token);

    setProgramFolder(args[2]);
    gv().setBaseURL(args[3]);
    gv().setTokenCompany(args[4]);
    gv().setTokenAuth(QString::fromStdString(token));
    gv().User().setID_Empresa(args[5].toInt());
    gv().User().setId(args[6].toInt());

    TPrintJournal journal;
    if (args[1] == QLatin1String("anotar")) {
        for (int i = 0, n = args[8].toInt(); i < n; ++i) {
            const TImpressao impressao = TImpressao::Nova();
            journal.Anotar(args[7].toInt(), i, impressao);
            std::printf("%s\n", qPrintable(impressao.id));
            std::fflush(stdout);
        }
        return 0;
    }
    if (args[1] == QLatin1String("reenviar")) {
        journal.ReenviarPendentes();
        return 0;
    }
    // As the print session does: written down before the job, registered after it.
    const TImpressao impressao = TImpressao::Nova();
    journal.Anotar(args[7].toInt(), args[8].toInt(), impressao);
    journal.Registrar(impressao.id);
    return 0;
}
