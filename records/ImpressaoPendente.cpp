/*
 * Names the current owner and sorts refused entries by HTTP status.
 */
#include "ImpressaoPendente.h"

#include "GV.h"

TDonoImpressao TDonoImpressao::Atual()
{
    return { gv().BaseURL(), gv().User().ID_Empresa(), gv().User().id() };
}

bool TImpressaoPendente::RecusadaPeloServico() const
{
    if (ultimaTentativa != TRegistroImpressao::Recusada)
        return false;
    // A refusal with another status, 429 for example, is neither this nor AguardaLogin, which
    // takes 401 and 403.
    switch (ultimaResposta.status) {
    case 400:
    case 404:
    case 409:
    case 410:
    case 422:
        return true;
    default:
        return false;
    }
}

bool TImpressaoPendente::AguardaLogin() const
{
    return ultimaTentativa == TRegistroImpressao::Recusada
        && (ultimaResposta.status == 401 || ultimaResposta.status == 403);
}
