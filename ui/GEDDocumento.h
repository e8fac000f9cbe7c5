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
class TPdfControl;
class TPrintDialog;
class TPrintSession;

// Runs the document print window for one downloaded document, modally, and answers how many
// prints were made. APDFStream stays the caller's; null when the download gave no stream at all
// (the window then prints nothing). The prints go through ASessao, or, without one, through a
// session of the window's own that writes nothing down. Errors of opening the document and of
// the printer rule reach the caller as VexloError, and the window does not show.
int AbrirPDFDocumento(int AQtde_Impressa, int AQtde_Permitida, bool APermiteVisualizar,
    bool APermiteSelecionaImpressora, QIODevice* APDFStream, TPrintSession* ASessao = nullptr);

// The print window for the session's downloaded document, opened modal over parent
// without waiting: the session is told Encerrar() when the window has closed. Errors of opening
// the document and of the printer rule throw VexloError before the window shows.
class TfrmGED_Documento;
TfrmGED_Documento* AbrirJanelaDocumento(TPrintSession& sessao, QWidget* parent);

// Shows a downloaded document, when its rules allow a preview, and prints it under its quota
// and printer rule.
class TfrmGED_Documento : public QDialog {
    Q_OBJECT

public:
    // Loads the PDF engine with the first viewer of the process; a failed load throws VexloError.
    explicit TfrmGED_Documento(QWidget* parent = nullptr);
    ~TfrmGED_Documento() override;

    bool DocumentoImpresso() const { return FDocumentoImpresso; }
    // Prints made in this opening.
    int Impressoes() const { return FImpressoes; }
    // The session the window prints through; it must outlive the window.
    void setSessao(TPrintSession* sessao);
    TPrintSession* Sessao() const { return FSessao; }
    // A print is under way.
    bool Imprimindo() const;
    int Qtde_Impressa() const { return FQtde_Impressa; }
    void setQtde_Impressa(int value) { FQtde_Impressa = value; }
    int Qtde_Permitida() const { return FQtde_Permitida; }
    void setQtde_Permitida(int value) { FQtde_Permitida = value; }
    bool PermiteVisualizar() const { return FPermiteVisualizar; }
    void setPermiteVisualizar(bool value);
    bool PermiteSelecionaImpressora() const { return FPermiteSelecionaImpressora; }
    void setPermiteSelecionaImpressora(bool value) { FPermiteSelecionaImpressora = value; }

    void OpenPdfFromStream(QIODevice& AStream);
    void OpenPdfFromFile(const QString& AFileName);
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
    QActionGroup* actAcoes = nullptr;
    QAction* actImprimir = nullptr;
    TPrintDialog* PrintDialog = nullptr;

    TPdfControl* FPDFCtrl = nullptr;
    bool FDocumentoImpresso = false;
    int FImpressoes = 0;
    TPrintSession* FSessao = nullptr;
    // Closed once the print under way has ended.
    QString FAvisoFila;
    bool FFecharAoTerminar = false;
    int FQtde_Permitida = 0;
    int FQtde_Impressa = 0;
    bool FPermiteVisualizar = false;
    bool FPermiteSelecionaImpressora = false;
    bool FShown = false;
    QElapsedTimer FDesdeEtapa;
};
