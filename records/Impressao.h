#pragma once

#include <QDateTime>
#include <QString>

// One print as the print window makes it, written down before the job is handed over.
struct TImpressao {
    QString id; // its own, so that a sheet, the journal and the history name the same print
    QDateTime feitaEm;
    QString impressora;
    QString paginas; // as chosen ("2-3", "1,3"); empty for all pages
    int copias = 1;
    int trabalho = 0; // the print system's job, once handed over; not kept in the journal
    // Pages printed without their annotations, which readers refuse; not kept in the journal.
    int paginasSemAnotacoes = 0;

    // A print made now, with a new id.
    static TImpressao Nova();
};
