#include "GEDDocumento.h"

#include "ActionButton.h"
#include "CurrentPrinter.h"
#include "DesignScale.h"
#include "Dialogs.h"
#include "DocumentoPendente.h"
#include "DownloadStatusText.h"
#include "ErrorBox.h"
#include "GV.h"
#include "IdleUpdate.h"
#include "PdfControl.h"
#include "PdfDocumentPrinter.h"
#include "PrintChoices.h"
#include "PrintDialog.h"
#include "PrintSession.h"
#include "RepositoryImages.h"
#include "ServiceCall.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace {

const char* const TextoTampa
    = QT_TRANSLATE_NOOP("TfrmGED_Documento", "Para iniciar impressão click no botão imprimir");
const char* const TextoSemDocumento = QT_TRANSLATE_NOOP("TfrmGED_Documento",
    "Não foi possível baixar o documento. Feche esta janela e tente imprimir de novo; nada foi impresso nem "
    "contado.");
}

TfrmGED_Documento::TfrmGED_Documento(TPrintSession& sessao, QWidget* parent)
    : QDialog(parent)
    , FSessao(sessao)
{
    FormCreate();
    LigarSessao();
}

TfrmGED_Documento::~TfrmGED_Documento() = default;

void TfrmGED_Documento::FormCreate()
{
    setObjectName(QStringLiteral("frmGED_Documento"));
    setWindowTitle(tr("Documento"));
    setFont(FEscala.tahoma(13));
    resize(FEscala.px(693), FEscala.px(460));

    pnlAcoes = new QFrame(this);
    pnlAcoes->setObjectName(QStringLiteral("pnlAcoes"));
    pnlAcoes->setFrameShape(QFrame::StyledPanel);
    pnlAcoes->setFrameShadow(QFrame::Raised);
    pnlAcoes->setFixedHeight(FEscala.px(41));

    actAcoes = new QActionGroup(this);
    actAcoes->setObjectName(QStringLiteral("actAcoes"));
    actAcoes->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    actImprimir = new QAction(ImagemAtiva(kImgImprimir), tr("&Imprimir"), actAcoes);
    actImprimir->setObjectName(QStringLiteral("actImprimir"));
    actImprimir->setShortcut(QKeySequence::Print);
    addAction(actImprimir);

    // The default button: Enter prints, wherever the focus is in the window; Escape closes it.
    btnImprimir = new QPushButton(pnlAcoes);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    BindButtonToAction(btnImprimir, actImprimir);
    btnImprimir->setDefault(true);
    btnImprimir->setGeometry(FEscala.px(280), FEscala.px(9), FEscala.px(145), FEscala.px(25));

    // What a long print is doing, beside the button.
    lblEtapa = new QLabel(pnlAcoes);
    lblEtapa->setObjectName(QStringLiteral("lblEtapa"));
    lblEtapa->setGeometry(FEscala.px(435), FEscala.px(9), FEscala.px(250), FEscala.px(25));

    pnlTampaVisao = new QLabel(tr(TextoTampa), this);
    pnlTampaVisao->setObjectName(QStringLiteral("pnlTampaVisao"));
    pnlTampaVisao->setAccessibleName(pnlTampaVisao->text());
    pnlTampaVisao->setAlignment(Qt::AlignCenter);
    pnlTampaVisao->setWordWrap(true);
    pnlTampaVisao->setFont(FEscala.tahoma(27, true));
    pnlTampaVisao->setAutoFillBackground(true);

    // The viewer and the cover share the area below the buttons; the cover lies in front.
    auto* visao = new QGridLayout;
    visao->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlAcoes);
    layout->addLayout(visao, 1);
    visao->addWidget(pnlTampaVisao, 0, 0);

    InicializaComponente();
    visao->addWidget(FPDFCtrl, 0, 0);
    FPDFCtrl->lower();
    // Behind the cover the viewer is hidden as well: a document that may not be previewed is
    // neither drawn nor reachable from the keyboard, where selecting and copying its text would
    // show it after all.
    FPDFCtrl->setVisible(PermiteVisualizar());
    btnImprimir->installEventFilter(this);
    FPDFCtrl->installEventFilter(this);

    connect(actImprimir, &QAction::triggered, this,
        [this] { RunShowingErrors(this, [this] { actImprimirExecute(); }); });
    OnIdle(this, [this] { actImprimirUpdate(); });
}

void TfrmGED_Documento::InicializaComponente()
{
    // The engine's folder is the program's "x86" unless set otherwise (tests point it elsewhere).
    FPDFCtrl = new TPdfControl(this);
    FPDFCtrl->setObjectName(QStringLiteral("FPDFCtrl"));
    FPDFCtrl->setBackgroundColor(QColor(128, 128, 128));
    FPDFCtrl->setPageColor(QColor(255, 255, 200));
}

bool TfrmGED_Documento::DocumentoImpresso() const
{
    return FSessao.Impressoes() > 0;
}

int TfrmGED_Documento::Qtde_Impressa() const
{
    return FSessao.QtdeImpressa();
}

int TfrmGED_Documento::Qtde_Permitida() const
{
    return FSessao.Documento().cota.permitidas;
}

bool TfrmGED_Documento::PermiteVisualizar() const
{
    return FSessao.Documento().permiteVisualizar;
}

bool TfrmGED_Documento::PermiteSelecionaImpressora() const
{
    return FSessao.Documento().permiteSelImpressora;
}

void TfrmGED_Documento::OpenPdfFromStream(QIODevice& AStream)
{
    // Laid out first, so that the first screen of the document renders at the size it is shown
    // while the window comes up.
    layout()->activate();
    FPDFCtrl->OpenPdfFromStream(AStream);
}

void TfrmGED_Documento::showEvent(QShowEvent* event)
{
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

bool TfrmGED_Documento::eventFilter(QObject* watched, QEvent* event)
{
    // The Enter that opened this window, held down, must not go on to print.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->isAutoRepeat())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGED_Documento::FormShow()
{
    pnlTampaVisao->setVisible(!PermiteVisualizar());
    FPDFCtrl->setVisible(PermiteVisualizar());
}

void TfrmGED_Documento::AplicarRegraImpressora()
{
    if (!PermiteSelecionaImpressora() && !ImpressoraLembradaAtual())
        DefinirImpressoraPadrao(gv().ImpressoraPadrao());
}

void TfrmGED_Documento::actImprimirUpdate()
{
    actImprimir->setEnabled(!FFecharAoTerminar && FSessao.PodeImprimir());
}

void TfrmGED_Documento::actImprimirExecute()
{
    if (FFecharAoTerminar || !FSessao.PodeImprimir())
        return;
    // A failed download leaves nothing to print, and nothing may be counted for it.
    if (FPDFCtrl->pageCount() == 0) {
        TDialogs::ShowMessage(this, tr(TextoSemDocumento));
        return;
    }
    QPrinter& printer = CurrentPrinter();
    // Read by the dialog when it is built and each time it opens: 2 copies every time.
    printer.setCopyCount(2);
    if (!PrintDialog) {
        // A new window's dialog starts on all pages, then keeps the user's choice.
        printer.setPrintRange(QPrinter::AllPages);
        PrintDialog = new TPrintDialog(&printer, this);
        PrintDialog->setObjectName(QStringLiteral("PrintDialog"));
        // Printer, range and copies; the paper and the driver's settings stay the queue's own.
        PrintDialog->setOptions(QAbstractPrintDialog::PrintPageRange);
    }
    PrintDialog->setMinMax(1, FPDFCtrl->pageCount());
    if (TDialogs::ExecPrintDialog(*PrintDialog) != QDialog::Accepted)
        return;

    if (PermiteSelecionaImpressora()) {
        // Remembered before printing, so also when the print then fails. A settings file that
        // refuses the choice (made read-only to pin the printer) keeps the pin in memory too.
        const QString lembrada = gv().ImpressoraPadrao();
        gv().setImpressoraPadrao(ImpressoraPadrao());
        try {
            gv().SaveUltimoAcesso();
        } catch (...) {
            gv().setImpressoraPadrao(lembrada);
            throw;
        }
    } else if (!ImpressoraLembradaAtual()) {
        TDialogs::ShowMessage(this, tr("Favor selecionar a impressora %1").arg(gv().ImpressoraPadrao()));
        return;
    }
    Imprimir(printer);
}

void TfrmGED_Documento::Imprimir(QPrinter& printer)
{
    const PrintChoices escolha = ReadPrintChoices(printer);
    // Choices that cannot be printed are said before anything reaches the printer or is counted.
    if (const QString recusa = TPdfDocumentPrinter(FPDFCtrl->document(), printer).Refusal(escolha);
        !recusa.isEmpty()) {
        TDialogs::ShowMessage(this, recusa);
        return;
    }
    // The stamp and the hand-over of a large document take a while: the session runs them off
    // the GUI thread and its signals tell this window how far it got.
    FSessao.Imprimir(printer, escolha);
}

void TfrmGED_Documento::LigarSessao()
{
    TPrintSession* sessao = &FSessao;
    connect(sessao, &TPrintSession::etapaMudou, this, [this](TPrintSession::Etapa etapa) {
        if (etapa == TPrintSession::Etapa::Carimbo) {
            FAvisoFila.clear();
            MostrarEtapa(tr("Preparando o carimbo ..."));
        } else if (etapa == TPrintSession::Etapa::Entrega)
            MostrarEtapa(tr("Enviando para a impressora ..."));
    });
    connect(sessao, &TPrintSession::progresso, this,
        [this](TPrintSession::Etapa etapa, qint64 feito, qint64 total) {
            if (etapa == TPrintSession::Etapa::Entrega && FSessao.Ocupada())
                MostrarEtapa(TextoProgressoEnvio(feito, total), feito == total);
        });
    // A warning of the queue (toner or paper low) stays shown once the print is over.
    connect(sessao, &TPrintSession::aviso, this, [this](const QString& texto) { FAvisoFila = texto; });
    // Said once the print has ended, after the busy state went.
    connect(sessao, &TPrintSession::cancelada, this, [this](TPrintSession::Etapa etapa) {
        if (etapa != TPrintSession::Etapa::Download)
            MostrarEtapa(tr("Impressão cancelada; nada foi impresso nem contado."));
    });
    connect(sessao, &TPrintSession::falhou, this, [this](TPrintSession::Etapa etapa, const QString& motivo) {
        // A document that did not open has no pages here either; Imprimir says so.
        if (etapa == TPrintSession::Etapa::Download || etapa == TPrintSession::Etapa::Abertura)
            return;
        lblEtapa->clear();
        TDialogs::ShowError(this, motivo);
    });
    connect(sessao, &TPrintSession::ocupadaMudou, this, [this](bool ocupada) {
        if (ocupada)
            return;
        lblEtapa->setText(FAvisoFila);
        actImprimirUpdate();
        if (FFecharAoTerminar)
            QMetaObject::invokeMethod(
                this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    });
}

bool TfrmGED_Documento::Imprimindo() const
{
    return FSessao.Ocupada();
}

// Before the print is written down, closing leaves it: nothing is counted or printed. After,
// the window stays until the hand-over and the registration have ended, and says why.
bool TfrmGED_Documento::PodeFechar()
{
    if (!Imprimindo())
        return true;
    if (!FSessao.Anotada()) {
        FSessao.Cancelar();
        return true;
    }
    FFecharAoTerminar = true;
    MostrarEtapa(tr("A impressão já foi anotada e está sendo entregue; a janela fecha quando terminar."));
    actImprimirUpdate();
    return false;
}

void TfrmGED_Documento::closeEvent(QCloseEvent* event)
{
    if (!PodeFechar()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmGED_Documento::reject()
{
    if (PodeFechar())
        QDialog::reject();
}

void TfrmGED_Documento::MostrarEtapa(const QString& texto, bool final)
{
    if (!final && FDesdeEtapa.isValid() && FDesdeEtapa.elapsed() < 100)
        return;
    FDesdeEtapa.start();
    lblEtapa->setText(texto);
}

bool TfrmGED_Documento::ImpressoraLembradaAtual() const
{
    // A file never is the remembered printer: a pinned document must not leave as a copy.
    const QPrinter& printer = CurrentPrinter();
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return false;
    return MesmaImpressora(ImpressoraPadrao(), gv().ImpressoraPadrao());
}

QString TfrmGED_Documento::ImpressoraPadrao() const
{
    return ::ImpressoraPadrao();
}

void TfrmGED_Documento::DefinirImpressoraPadrao(const QString& xNome)
{
    ::DefinirImpressoraPadrao(xNome);
}

namespace {

// The window's document, before it shows, and the session's own opening of it. Errors of the
// opening and of the printer rule go to the caller, before the window shows.
void Preparar(TfrmGED_Documento& form, TPrintSession& sessao, QIODevice* APDFStream)
{
    if (APDFStream)
        form.OpenPdfFromStream(*APDFStream);
    form.AplicarRegraImpressora();
    // Opened for printing too: the session's own, so that the viewer's threads and the print's
    // never share one document.
    sessao.Abrir(APDFStream);
}

} // namespace

int AbrirPDFDocumento(TPrintSession& ASessao, QIODevice* APDFStream)
{
    // A window whose engine did not load shows its error and neither opens nor prints.
    std::unique_ptr<TfrmGED_Documento> form;
    if (!RunShowingErrors(nullptr, [&] { form = std::make_unique<TfrmGED_Documento>(ASessao); }))
        return 0;
    Preparar(*form, ASessao, APDFStream);
    form->exec();
    ASessao.Encerrar();
    return ASessao.Impressoes();
}

void AbrirPDFDocumento(TPrintSession& ASessao, QIODevice* APDFStream, QWidget* AParent,
    std::function<void(int impressoes)> ARespondida)
{
    auto form = std::make_unique<TfrmGED_Documento>(ASessao, AParent);
    Preparar(*form, ASessao, APDFStream);
    TfrmGED_Documento* janela = form.release();
    janela->setAttribute(Qt::WA_DeleteOnClose);
    // As modal as a dialog run on its own: nothing of the program is reached behind it.
    janela->setWindowModality(Qt::ApplicationModal);
    QObject::connect(janela, &QDialog::finished, &ASessao, [&ASessao, respondida = std::move(ARespondida)] {
        ASessao.Encerrar();
        if (respondida)
            respondida(ASessao.Impressoes());
    });
    janela->open();
}
