#pragma once

#include "JournalFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class TFDMemTable;
class TFileLock;

// The prints that the service has not yet confirmed, so that none goes uncounted: each print is
// written down before its job is handed to the printer and leaves only when the service answered
// 200 or 201 (or its count shows the print). Entries of other owners are kept as they are. Installed, each
// account keeps its own journal; clients of one account in two sessions share it under a lock. Threads: one
// at a time, the GUI thread or the worker of the one call it waits for.
class TPrintJournal {
public:
    // Reads the file at once; one that cannot be read is moved aside (see TakeMessage).
    TPrintJournal();
    explicit TPrintJournal(const QString& filePath);

    const QString& FilePath() const { return FFile.path(); }
    // How long a registration tries the sending lock.
    void setEsperaEnvioMs(int ms) { FEsperaEnvioMs = ms; }
    static constexpr int EsperaEnvioMs = 1500;
    TPrintJournal(const TPrintJournal&) = delete;
    TPrintJournal& operator=(const TPrintJournal&) = delete;

    // Beside the program where the account may write there (a build tree); otherwise, as
    // installed, in the account's own state folder ($XDG_STATE_HOME, else ~/.local/state, then
    // vexloged-printer/), which is made readable by the account alone.
    static QString DefaultPath();
    // The journal that earlier installed versions shared between the accounts of a workstation;
    // empty where the journal still lives beside the program.
    static QString SharedPathOfEarlierVersions();

    // Writes a print of the current owner down, before its job is handed to the printer.
    void Anotar(int AId_doc_ctrl_usr, int AQtdeImpressao, const TImpressao& AImpressao);
    // Registers a print written down with Anotar. A print another client of the account has
    // already registered is not sent again. The sending lock is tried for at most
    // EsperaEnvioMs, hearing the call's cancel: while another client holds it the print stays
    // for the next round (NaoEnviada).
    TRegistroImpressao Registrar(const QString& AIdImpressao);
    // Both at once, for a print made now.
    TRegistroImpressao Registrar(int AId_doc_ctrl_usr, int AQtdeImpressao);
    // Sends the current owner's waiting prints again, in the order made, each at most once. An
    // unanswered one is sent only when the service's count does not show it; one the service
    // refused, or answered as not signed in, only once per sign-in. The round stops when the
    // service cannot be reached, and waits for another round while another client of the account
    // is sending.
    void ReenviarPendentes();
    // A user signed in: prints the service refused, or that wait for a sign-in, go again.
    void NovoLogin();
    // Takes the current owner's prints over from the journal at path (one that earlier versions
    // shared); the others stay there for their owners.
    void Assumir(const QString& path);
    // Raises each row's qtde_impressao by the current owner's waiting prints of its control record.
    void AjustarPendentes(TFDMemTable& ATable);

    // The current owner's waiting prints, in the order made.
    QList<TImpressaoPendente> Entradas();
    int Pendentes();
    // The status text for that many waiting prints; empty for none.
    static QString TextoPendentes(int APendentes);
    // The status text for the current owner's prints: waiting, waiting for a sign-in, refused.
    QString TextoPendentes();

    // A message for the user about the journal file (set aside, cannot be written) or a print the
    // service refused, given once; empty when there is none.
    QString TakeMessage();

private:
    enum class Envio { Continuar, Parar };
    Envio enviar(const QString& id, TRegistroImpressao& outcome);
    void setTentativa(const QString& id, TRegistroImpressao outcome, const TRespostaServico& resposta);
    void remove(const QString& id);
    void avisarRecusa(const TImpressaoPendente& data, const TRespostaServico& resposta);
    std::unique_ptr<TFileLock> tentarEnvio() const;

    TJournalFile FFile;
    // Sent since the last sign-in: the refused ones and those waiting for a sign-in wait for the next.
    QSet<QString> FEnviadasNesteLogin;
    QString FMensagem;
    int FEsperaEnvioMs = EsperaEnvioMs;
};
