#pragma once

#include "AtualizacaoLista.h"
#include "Composition.h"
#include "DesignScale.h"
#include "GEDDocumento.h"
#include "PrintSession.h"
#include "ServiceCall.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class TPrintFollowUp;
class QAction;
class QIODevice;
class QLabel;
class QPushButton;
class QTimer;
class TAvisosDesktop;
class TDocumentosGrid;
class TFDMemTable;
class TIndicadorEspera;
class TPrintHistory;
class TPrintJournal;
struct TDocumentoPendente;

// The program's window: signs the user in and out, lists the documents pending printing and
// prints the focused one under its rules.
class TfrmGEDPrinterPrincipal : public QMainWindow {
    Q_OBJECT

public:
    // Opens the document print window over the session's download without waiting for it; the
    // session is told Encerrar() once the window has closed. Tests may answer in its place.
    using TAbrirDocumento = std::function<void(TPrintSession& sessao, QWidget* parent)>;

    // Takes what the program keeps beside it (ComporPrograma) and wires it.
    explicit TfrmGEDPrinterPrincipal(TComposicao composicao, QWidget* parent = nullptr);
    ~TfrmGEDPrinterPrincipal() override;

    bool Logado() const { return FLogado; }
    // A print's session is open, from its download until its window has closed.
    bool Processando() const { return FSessao != nullptr; }
    TFDMemTable* tbDocumentos() const { return FtbDocumentos.get(); }
    TDocumentosGrid* grid() const { return dbgDocumentos; }
    void setAbrirDocumento(TAbrirDocumento abrir);

    // Window events.
    void FormActivate();
    void TimerTimer();

    // A service call is out.
    bool ChamadaEmAndamento() const;
    // A print's session is open or a call is out: the actions that start something are
    // disabled (the one busy rule).
    bool Ocupado() const;
    // Refreshes the list unless a print or a call is under way (then the next round does).
    void AtualizarLista();
    // The call the window waits for, if any.
    TServiceCall* Chamada() const { return FChamada; }
    // The print of the focused document under way, if any.
    TPrintSession* Sessao() const { return FSessao; }
    // The desktop's notices and tray icon; how prints end is told through it.
    TAvisosDesktop* Avisos() const { return FAvisos; }
    // Shows the window with that control record's row focused, where the list holds it.
    void MostrarDocumento(int AId_doc_ctrl_usr);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriarLayout();
    // The layout the signed-in account left: its window size and the column widths it set.
    void RestaurarLayout();
    void LembrarLayout();
    void CriarTeclado();
    QPushButton* NovoBotao(const QString& name, QAction* action, QWidget* parent);
    QAction* NovaAcao(
        const QString& name, const QString& caption, int image, void (TfrmGEDPrinterPrincipal::*execute)());

    void actFecharExecute();
    void actLoginExecute();
    void actLogOffExecute();
    void actImprimirExecute();
    void AtualizarAcoes();
    void AbrirLinha();
    void FocarLista();
    bool actImprimirUpdate() const;

    void Entrar();
    void Imprimir();
    void ContarImpressao(TFDMemTable* table, int AId_doc_ctrl_usr);
    void SessaoEncerrada();
    void MostrarAvisoDiario();
    void GetDocumentos();
    void ListaRecebida(const TServiceCall::Result& result, TAtualizacaoLista::Resultado& lista);
    void SetStatus(const QString& text);
    void MostrarDocumentos(std::unique_ptr<TFDMemTable> table);
    void actCancelarExecute();

    // As designed at 120 pixels per inch.
    const TDesignScale FEscala;
    QSize FTamanhoPadrao;
    // The signed-in account, as its layout is kept.
    QString FConta;
    bool FLogado = false;
    bool FAtivado = false;
    // A sign-in dialog is open: no second one opens over it.
    bool FEntrando = false;
    bool FFechando = false;
    std::unique_ptr<TFDMemTable> FtbDocumentos;
    TAbrirDocumento FAbrirDocumento;
    // Prints the service has not yet confirmed.
    std::unique_ptr<TPrintJournal> FJournal;
    // Every print, so that the id on a sheet finds it; beside the journal.
    std::unique_ptr<TPrintHistory> FHistorico;
    // Each print's job followed to its end, its outcome in the history.
    TPrintFollowUp* FAcompanhamento = nullptr;

    QAction* actFechar;
    QAction* actLogin;
    QAction* actLogOff;
    QAction* actImprimir;
    TDocumentosGrid* dbgDocumentos = nullptr;
    QLabel* pnlStatus = nullptr;
    // The status says the document is being opened, and nothing has replaced it since.
    bool FAbrindoDocumento = false;
    QTimer* Timer;
    // The wait for the service: how long it lasts and the way out of it, beside the status.
    TServiceCall* FChamada;
    // One refresh of the list at a time, on FChamada.
    std::unique_ptr<TAtualizacaoLista> FAtualizacao;
    TPrintSession* FSessao = nullptr;
    QAction* actCancelar = nullptr;
    TIndicadorEspera* FEspera = nullptr;
    TAvisosDesktop* FAvisos = nullptr;
};
