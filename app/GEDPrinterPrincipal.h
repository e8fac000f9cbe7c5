#pragma once

#include "DesignScale.h"
#include "GEDDocumento.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QIODevice;
class QLabel;
class QPushButton;
class QTimer;
class TDocumentosGrid;
class TFDMemTable;
class TPrintHistory;
class TPrintJournal;
struct TDocumentoPendente;

// The program's window: signs the user in and out, lists the documents pending printing and
// prints the focused one under its rules.
class TfrmGEDPrinterPrincipal : public QMainWindow {
    Q_OBJECT

public:
    // The document print window, answering how many prints it made; tests may answer it in its
    // place.
    using TAbrirDocumento
        = std::function<int(int AQtde_Impressa, int AQtde_Permitida, bool APermiteVisualizar,
            bool APermiteSelecionaImpressora, QIODevice* APDFStream, const TAoImprimir& AAoImprimir)>;

    explicit TfrmGEDPrinterPrincipal(QWidget* parent = nullptr);
    ~TfrmGEDPrinterPrincipal() override;

    bool Logado() const { return FLogado; }
    bool Processando() const { return FProcessando; }
    TFDMemTable* tbDocumentos() const { return FtbDocumentos.get(); }
    TDocumentosGrid* grid() const { return dbgDocumentos; }
    void setAbrirDocumento(TAbrirDocumento abrir);

    // Window events.
    void FormActivate();
    void TimerTimer();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriarLayout();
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
    TPrintStamp Carimbo(const TDocumentoPendente& documento, const TImpressao& impressao, int numero) const;
    void Historico(const TDocumentoPendente& documento, const TImpressao& impressao, const QString& carimbo,
        bool confirmada) const;
    void MostrarAvisoDiario();
    void GetDocumentos();
    void SetStatus(const QString& text);
    void MostrarDocumentos(std::unique_ptr<TFDMemTable> table);

    // As designed at 120 pixels per inch.
    const TDesignScale FEscala;
    bool FLogado = false;
    bool FProcessando = false;
    bool FAtivado = false;
    std::unique_ptr<TFDMemTable> FtbDocumentos;
    TAbrirDocumento FAbrirDocumento;
    // Prints the service has not yet confirmed.
    std::unique_ptr<TPrintJournal> FJournal;
    // Every print, so that the id on a sheet finds it; beside the journal.
    std::unique_ptr<TPrintHistory> FHistorico;

    QAction* actFechar;
    QAction* actLogin;
    QAction* actLogOff;
    QAction* actImprimir;
    TDocumentosGrid* dbgDocumentos = nullptr;
    QLabel* pnlStatus = nullptr;
    QTimer* Timer;
};
