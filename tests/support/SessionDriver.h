#pragma once

#include "DocumentoPendente.h"
#include "Impressao.h"
#include "PrintSession.h"

#include <QObject>
#include <memory>

// A pending document under the print window's rules: the prints made and allowed (0: no limit),
// whether it may be previewed and whether the user may choose the printer.
inline TDocumentoPendente documentoComRegras(int impressas, int permitidas, bool visualizar, bool seleciona)
{
    TDocumentoPendente documento;
    documento.cota = { impressas, permitidas };
    documento.permiteVisualizar = visualizar;
    documento.permiteSelImpressora = seleciona;
    return documento;
}

// Answers in the print window's place: makes vezes prints of the opening one after the other,
// each handed over nowhere (the print window's own printing is tested with the window), then
// ends the opening as the window's close does.
inline void imprimirSemJanela(TPrintSession& sessao, int vezes)
{
    auto restantes = std::make_shared<int>(vezes);
    auto proxima = [&sessao, restantes] {
        if (*restantes <= 0 || !sessao.Imprimir(TImpressao::Nova(), {})) {
            sessao.Encerrar();
            return;
        }
        --*restantes;
    };
    QObject::connect(&sessao, &TPrintSession::concluida, &sessao, proxima, Qt::QueuedConnection);
    QObject::connect(&sessao, &TPrintSession::cancelada, &sessao, [&sessao] { sessao.Encerrar(); });
    QObject::connect(&sessao, &TPrintSession::falhou, &sessao, [&sessao] { sessao.Encerrar(); });
    proxima();
}
