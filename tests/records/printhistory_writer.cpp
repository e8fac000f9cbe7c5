// Appends COUNT prints tagged TAG to the history at PATH, as another client process would.
#include "PrintHistory.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // arguments() counts the program name too, so the four operands make five.
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: printhistory_writer PATH COUNT TAG MAXBYTES\n");
        return 2;
    }
    const TPrintHistory history(args[1], args[4].toLongLong());
    for (int i = 0; i < args[2].toInt(); ++i) {
        TImpressaoHistorico entry;
        // Ids run from TAG-0 upwards, which lets a reader of the history tell writers apart and
        // check their order.
        entry.id = QStringLiteral("%1-%2").arg(args[3]).arg(i);
        entry.documento = QStringLiteral("Documento de teste com um nome longo o bastante");
        // The first failed append ends the run, so exit status 0 means that all COUNT lines were
        // appended.
        if (const QString error = history.Append(entry); !error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
