#pragma once

#include "Impressao.h"
#include "ServiceGED.h"

#include <QDateTime>
#include <QString>

// Whose print an entry is: the service and the signed-in user's company and id.
struct TDonoImpressao {
    QString baseUrl;
    int idEmpresa = 0;
    int usuario = 0;

    bool operator==(const TDonoImpressao&) const = default;
    // The one the global state holds now.
    static TDonoImpressao Atual();
};

// One print the service has not yet confirmed.
struct TImpressaoPendente {
    TDonoImpressao dono;
    int idDocCtrlUsr = 0;
    // The row's count the print was made on; the check of an unanswered registration compares
    // the service's count with it.
    int qtdeImpressao = 0;
    TImpressao impressao;
    // Of the last attempt; SemResposta also while an attempt is under way.
    TRegistroImpressao ultimaTentativa = TRegistroImpressao::NaoEnviada;
    // The attempts made, and the service's last answer that did not count the print (status 0:
    // none yet). Entries of earlier versions have none of these.
    int tentativas = 0;
    TRespostaServico ultimaResposta;
    QDateTime ultimaTentativaEm;

    // The service refused to count it (the record is gone, the request is wrong): it goes again
    // once per sign-in only, so that a service mended later still counts it.
    bool RecusadaPeloServico() const;
    // The service did not take the sign-in (401, 403): it goes again after the next sign-in.
    bool AguardaLogin() const;
};
