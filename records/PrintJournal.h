#pragma once

#include "JournalFile.h"
#include "JournalSender.h"

#include <QList>
#include <QString>

class TFDMemTable;

// The prints that the service has not yet confirmed, so that none goes uncounted: each print is
// written down before its job is handed to the printer and leaves only when the service answered
// 200 or 201 (or its count shows the print). Entries of other owners are kept as they are. Each
// account keeps its own journal (where: TAccountFiles); clients of one account in two sessions
// share it under a lock. The file's format is TJournalFormat, its lock and replacement
// TJournalFile, the sending TJournalSender and the user's texts TJournalTexts.
// Threads: one at a time, the GUI thread or the worker of the one call it waits for.
class TPrintJournal {
public:
    // The account's own journal (TAccountFiles::Own()).
    TPrintJournal();
    // Reads the file at once; one that cannot be read is moved aside (see RetirarMensagem).
    explicit TPrintJournal(const QString& caminho);
    TPrintJournal(const TPrintJournal&) = delete;
    TPrintJournal& operator=(const TPrintJournal&) = delete;

    const QString& Caminho() const { return FArquivo.Caminho(); }
    // How long a registration, or a round's next print, waits for the sending lock.
    void setEsperaEnvioMs(int ms) { FEnvio.setEsperaEnvioMs(ms); }

    // Writes a print of the current owner down, before its job is handed to the printer.
    void Anotar(int AId_doc_ctrl_usr, int AQtdeImpressao, const TImpressao& AImpressao);
    // Registers a print written down with Anotar. A print another client of the account has
    // already registered is not sent again. The sending lock is tried for at most
    // TJournalSender::EsperaEnvioMs, hearing the call's cancel: while another client holds it the
    // print stays for the next round (NaoEnviada).
    TRegistroImpressao Registrar(const QString& AIdImpressao);
    // Sends the current owner's waiting prints again, in the order made, each at most once. An
    // unanswered one is sent only when the service's count does not show it; one the service
    // refused, or answered as not signed in, only once per sign-in. The round stops when the
    // service cannot be reached, and waits for another round while another client of the account
    // keeps the sending lock longer than a registration waits for it.
    void ReenviarPendentes();
    // A user signed in: prints the service refused, or that wait for a sign-in, go again.
    void NovoLogin();
    // Takes the current owner's prints over from the journal at caminho (one that earlier
    // versions shared); the others stay there for their owners.
    void Assumir(const QString& caminho);
    // Raises each row's qtde_impressao by the current owner's waiting prints of its control record.
    void AjustarPendentes(TFDMemTable& ATable);
    // The same from the waiting prints already read (Entradas), so that one refresh reads once.
    static void AjustarPendentes(TFDMemTable& ATable, const QList<TImpressaoPendente>& AEntradas);

    // The current owner's waiting prints, in the order made.
    QList<TImpressaoPendente> Entradas();
    // The status text for the current owner's prints: waiting, waiting for a sign-in, refused.
    QString TextoPendentes();
    // The same from the waiting prints already read (Entradas).
    static QString TextoPendentes(const QList<TImpressaoPendente>& AEntradas);

    // A message for the user about the journal file (set aside, cannot be written) or a print the
    // service refused, given once; empty when there is none.
    QString RetirarMensagem();

private:
    TJournalFile FArquivo;
    TJournalSender FEnvio;
};
