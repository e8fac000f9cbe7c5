#pragma once

#include "JournalFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class TFileLock;

// The journal's sending protocol: how a print written down reaches the service, at most once.
// A sending lock beside the file is held while a registration's request is under way, so two
// clients of one account never send the same print; an unanswered print is marked so before it
// goes, and its count is checked with the service before it goes again; a refusal, or a sign-in
// the service did not take, is not sent again until the next sign-in.
// Threads: one at a time, as its journal.
class TJournalSender {
public:
    // How long a registration waits for the sending lock by default.
    static constexpr int EsperaEnvioMs = 1500;

    explicit TJournalSender(TJournalFile& arquivo);
    TJournalSender(const TJournalSender&) = delete;
    TJournalSender& operator=(const TJournalSender&) = delete;

    void setEsperaEnvioMs(int ms) { FEsperaEnvioMs = ms; }

    // Sends the print with that id; one no longer in the file was registered by another client.
    TRegistroImpressao Registrar(const QString& id);
    // Sends pendentes again, in their order, each at most once (see TPrintJournal).
    void ReenviarPendentes(const QList<TImpressaoPendente>& pendentes);
    // A user signed in: prints the service refused, or that wait for a sign-in, go again.
    void NovoLogin();
    // A print the service refused, told once; empty when there is none.
    QString RetirarMensagem();

private:
    enum class Envio { Continuar, Parar };
    // The sending lock, waited for at most FEsperaEnvioMs while the call is not cancelled; none
    // while another client holds it.
    std::unique_ptr<TFileLock> bloquearEnvio() const;
    Envio enviar(const QString& id, TRegistroImpressao& desfecho);
    void anotarTentativa(const QString& id, TRegistroImpressao desfecho, const TRespostaServico& resposta);
    void remover(const QString& id);
    void avisarRecusa(const TImpressaoPendente& dados, const TRespostaServico& resposta);

    TJournalFile& FArquivo;
    // Sent since the last sign-in: the refused ones and those waiting for a sign-in wait for the next.
    QSet<QString> FEnviadasNesteLogin;
    QString FMensagem;
    int FEsperaEnvioMs = EsperaEnvioMs;
};
