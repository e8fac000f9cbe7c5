#pragma once

#include "DesignScale.h"
#include "Impressao.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QAction;
class QActionGroup;
class QFrame;
class QIODevice;
class QLabel;
class QPrinter;
class QPushButton;
class QTreeWidget;
class TPdfControl;
class TPrintDialog;
class TPrintSession;

class TfrmGED_Documento;

// Runs the document print window over the session's downloaded document, modally, and answers
// the prints made in it; the session is told Encerrar() once the window has closed. The quota,
// the preview and the printer rule are the session's document's; its prints go through the
// session. APDFStream stays the caller's; null when the download gave no stream at all (the
// window then prints nothing). Errors of opening the document and of the printer rule reach the
// caller as VexloError, and the window does not show; an engine that does not load is shown at
// once and nothing opens (0).
int AbrirPDFDocumento(TPrintSession& ASessao, QIODevice* APDFStream);
// The same without waiting, for a caller whose event loop must go on (no handler of the main
// window runs a nested loop): the window opens modal over AParent and the answer goes to
// ARespondida once it has closed (empty: the session's signals say enough). Every error before
// the window shows, the engine's too, reaches the caller as VexloError.
void AbrirPDFDocumento(TPrintSession& ASessao, QIODevice* APDFStream, QWidget* AParent,
    std::function<void(int impressoes)> ARespondida);

// Shows a downloaded document, when its rules allow a preview, and prints it under its quota
// and printer rule.
class TfrmGED_Documento : public QDialog {
    Q_OBJECT

public:
    // Prints through the session, which must outlive the window, and shows its state; the
    // document's counts and rules are read from it, never copied. Loads the PDF engine with the
    // first viewer of the process; a failed load throws VexloError.
    explicit TfrmGED_Documento(TPrintSession& sessao, QWidget* parent = nullptr);
    ~TfrmGED_Documento() override;

    TPrintSession& Sessao() const { return FSessao; }
    bool DocumentoImpresso() const;
    // A print is under way.
    bool Imprimindo() const;
    int Qtde_Impressa() const;
    int Qtde_Permitida() const;
    bool PermiteVisualizar() const;
    bool PermiteSelecionaImpressora() const;

    void OpenPdfFromStream(QIODevice& AStream);
    // Makes the remembered printer current when the document does not let the user choose one.
    // Run before the window shows; errors of the printer services (no printer installed, a
    // printer without settings) throw VexloError.
    void AplicarRegraImpressora();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    // Escape: as closing the window.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void InicializaComponente();
    // Shows the session's stages and follows its busy state.
    void LigarSessao();
    // What the next print will be: the document, its pages, the prints made and allowed, the
    // printer and whether it is pinned; read from the session and the printer rule each time.
    void MostrarResumo();
    // The line of the opening's print at indice, as the session has it now.
    void MostrarLinha(int indice);
    void FormShow();
    void actImprimirUpdate();
    void actImprimirExecute();
    void Imprimir(QPrinter& printer);
    // Says what the print is doing and paints it at once; at most every tenth of a second
    // unless final.
    void MostrarEtapa(const QString& texto, bool final = true);
    // Whether the window may close now; a print not yet written down is left.
    bool PodeFechar();
    bool ImpressoraLembradaAtual() const;
    QString ImpressoraPadrao() const;
    void DefinirImpressoraPadrao(const QString& xNome);

    // As designed at 120 pixels per inch.
    const TDesignScale FEscala { 120.0 };
    QFrame* pnlAcoes = nullptr;
    QPushButton* btnImprimir = nullptr;
    QLabel* pnlTampaVisao = nullptr;
    QLabel* lblEtapa = nullptr;
    QFrame* pnlResumo = nullptr;
    QLabel* lblDocumento = nullptr;
    QLabel* lblPaginas = nullptr;
    QLabel* lblImpressoes = nullptr;
    QLabel* lblImpressora = nullptr;
    QLabel* lblFixacao = nullptr;
    // This opening's prints, one line each, shown from the first write-down on.
    QTreeWidget* lstImpressoes = nullptr;
    QActionGroup* actAcoes = nullptr;
    QAction* actImprimir = nullptr;
    TPrintDialog* PrintDialog = nullptr;

    TPdfControl* FPDFCtrl = nullptr;
    TPrintSession& FSessao;
    // The queue's warning of the print under way, shown once it has ended.
    QString FAvisoFila;
    // Closed once the print under way has ended.
    bool FFecharAoTerminar = false;
    bool FShown = false;
    QElapsedTimer FDesdeEtapa;
};
