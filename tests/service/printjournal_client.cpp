// A client that registers one print through the journal and then waits for the answer; the
// journal test kills it mid-request. Arguments: folder base-url company-token company user
// id_doc_ctrl_usr qtde_impressao; the bearer token comes on standard input.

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
    if (args.size() != 8) {
        std::fputs("usage: printjournal_client folder base-url company-token company user id qtde\n", stderr);
        return 2;
    }
    std::string token;
    std::getline(std::cin, token);

    setProgramFolder(args[1]);
    gv().setBaseURL(args[2]);
    gv().setTokenCompany(args[3]);
    gv().setTokenAuth(QString::fromStdString(token));
    gv().User().setID_Empresa(args[4].toInt());
    gv().User().setId(args[5].toInt());

    TPrintJournal journal;
    journal.Registrar(args[6].toInt(), args[7].toInt());
    return 0;
}
