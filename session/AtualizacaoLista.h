#pragma once

#include "ImpressaoPendente.h"
#include "ServiceCall.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QObject;
class TFDMemTable;
class TPrintJournal;

// One refresh of the pending-documents list, without a window, as one service call: on the
// call's worker the waiting prints go again first, then the list is asked for and the journal
// read once, for the rows' counts, the status text and the notices. The window shows the rest.
class TAtualizacaoLista {
public:
    struct Resultado {
        // The list, its counts raised by the prints still waiting for the service; set when the
        // call completed.
        std::unique_ptr<TFDMemTable> tabela;
        // The current owner's waiting prints, read once after the list came.
        QList<TImpressaoPendente> pendentes;
        // Their status text (TPrintJournal::TextoPendentes).
        QString situacao;
        // Why the round of waiting prints failed, when it did; the list was asked for all the same.
        QString erroReenvio;
    };
    using Concluida = std::function<void(const TServiceCall::Result& result, Resultado& lista)>;

    TAtualizacaoLista(TServiceCall& chamada, TPrintJournal& journal);

    // Starts the refresh for that company's user on the call (what: its status text); done
    // runs on this thread once it ended, unless context has gone meanwhile. False, with nothing
    // started, while the call is out.
    bool Iniciar(const QString& what, int empresa, int usuario, QObject* context, Concluida done);

private:
    TServiceCall& FChamada;
    TPrintJournal& FJournal;
};
