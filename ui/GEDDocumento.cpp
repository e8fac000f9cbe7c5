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
#include "QueueState.h"
#include "RepositoryImages.h"
#include "ServiceCall.h"

#include <QAction>
#include <QActionGroup>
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

TfrmGED_Documento::TfrmGED_Documento(QWidget* parent)
    : QDialog(parent)
    , FTrabalho(new TServiceCall(this))
{
    FormCreate();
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
    FPDFCtrl->setVisible(FPermiteVisualizar);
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

void TfrmGED_Documento::setPermiteVisualizar(bool value)
{
    FPermiteVisualizar = value;
    // Behind the cover the viewer is hidden as well: a document that may not be previewed is
    // neither drawn nor reachable from the keyboard, where selecting and copying its text would
    // show it after all.
    FPDFCtrl->setVisible(value);
}

void TfrmGED_Documento::OpenPdfFromStream(QIODevice& AStream)
{
    // Laid out first, so that the first screen of the document renders at the size it is shown
    // while the window comes up.
    layout()->activate();
    FPDFCtrl->OpenPdfFromStream(AStream);
}

void TfrmGED_Documento::OpenPdfFromFile(const QString& AFileName)
{
    layout()->activate();
    FPDFCtrl->OpenPdfFromFile(AFileName);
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
    pnlTampaVisao->setVisible(!FPermiteVisualizar);
    FPDFCtrl->setVisible(FPermiteVisualizar);
}

void TfrmGED_Documento::AplicarRegraImpressora()
{
    if (!FPermiteSelecionaImpressora && !ImpressoraLembradaAtual())
        DefinirImpressoraPadrao(gv().ImpressoraPadrao());
}

void TfrmGED_Documento::actImprimirUpdate()
{
    const bool ocupado = FTrabalho->running() || (FAoImprimir.Ocupado && FAoImprimir.Ocupado());
    actImprimir->setEnabled(!ocupado && TCotaImpressao { FQtde_Impressa, FQtde_Permitida }.disponivel());
}

void TfrmGED_Documento::actImprimirExecute()
{
    if (FTrabalho->running() || (FAoImprimir.Ocupado && FAoImprimir.Ocupado()))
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

    if (FPermiteSelecionaImpressora) {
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
    TPdfDocumentPrinter impressora(FPDFCtrl->document(), printer);
    const PrintChoices escolha = ReadPrintChoices(printer);
    // Choices that cannot be printed are said before anything reaches the printer or is counted.
    if (const QString recusa = impressora.Refusal(escolha); !recusa.isEmpty()) {
        TDialogs::ShowMessage(this, recusa);
        return;
    }
    // A stopped queue, or one that takes no jobs, refuses the print before it counts; a warning
    // (toner or paper low) stays shown and does not block.
    QString aviso;
    if (escolha.outputFile.isEmpty()) {
        TQueueState fila;
        if (!FTrabalho->run(TServiceCall::Kind::Background, QString(),
                [&fila, &escolha] { fila = ReadQueueState(escolha.printer); }))
            return;
        const TQueueVerdict estado = JudgeQueue(escolha.printer, fila);
        if (estado.kind == TQueueVerdict::Refused) {
            TDialogs::ShowMessage(this, estado.message);
            return;
        }
        aviso = estado.message;
    }
    TImpressao impressao = TImpressao::Nova();
    impressao.impressora = escolha.outputFile.isEmpty() ? escolha.printer : escolha.outputFile;
    impressao.paginas
        = escolha.pages.isEmpty() ? QString() : escolha.pagesWithin(FPDFCtrl->pageCount()).toString();
    impressao.copias = escolha.copies;
    // Cleared however the print ends.
    const auto fim = qScopeGuard([this, &aviso] { lblEtapa->setText(aviso); });
    // The stamp and the hand-over of a large document take a while: they run off the GUI thread
    // and the window answers meanwhile. A stamp that cannot be applied refuses the print here,
    // before it counts.
    if (FAoImprimir.Carimbo) {
        MostrarEtapa(tr("Preparando o carimbo ..."));
        const TPrintStamp carimbo = FAoImprimir.Carimbo(impressao);
        if (!FTrabalho->run(TServiceCall::Kind::Background, QString(),
                [&impressora, &carimbo] { impressora.PrepareStamp(carimbo); }))
            return; // the program is closing: nothing handed over, nothing counted
    }
    MostrarEtapa(tr("Enviando para a impressora ..."));
    // Heard on the worker, shown here; at most every tenth of a second unless final.
    QElapsedTimer desdeEtapa;
    impressora.SetProgress([this, &desdeEtapa](qint64 feito, qint64 total) {
        if (feito != total && desdeEtapa.isValid() && desdeEtapa.elapsed() < 100)
            return;
        desdeEtapa.start();
        QMetaObject::invokeMethod(
            lblEtapa,
            [this, texto = TextoProgressoEnvio(feito, total)] {
                if (FTrabalho->running())
                    lblEtapa->setText(texto);
            },
            Qt::QueuedConnection);
    });
    if (FAoImprimir.Anotar)
        FAoImprimir.Anotar(impressao);

    // Counted whatever the printer gave: part of the job may have reached the printer. Once
    // handed over, the job is not cancelled from here.
    std::exception_ptr erro;
    FTrabalho->run(TServiceCall::Kind::Background, QString(), [&impressora, &escolha, &erro] {
        try {
            impressora.Print(escolha);
        } catch (...) {
            erro = std::current_exception();
        }
    });
    impressao.trabalho = impressora.JobId();
    FDocumentoImpresso = true;
    ++FQtde_Impressa;
    ++FImpressoes;
    if (FAoImprimir.Registrar)
        FAoImprimir.Registrar(impressao);
    if (erro)
        std::rethrow_exception(erro);
}

void TfrmGED_Documento::MostrarEtapa(const QString& texto, bool final)
{
    if (!final && FDesdeEtapa.isValid() && FDesdeEtapa.elapsed() < 100)
        return;
    FDesdeEtapa.start();
    lblEtapa->setText(texto);
    // Only painting: a click or key waits until the print is handed over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

int AbrirPDFDocumento(int AQtde_Impressa, int AQtde_Permitida, bool APermiteVisualizar,
    bool APermiteSelecionaImpressora, QIODevice* APDFStream, const TAoImprimir& AAoImprimir)
{
    std::unique_ptr<TfrmGED_Documento> form;
    // A window whose engine did not load shows its error and neither opens nor prints.
    if (!RunShowingErrors(nullptr, [&] { form = std::make_unique<TfrmGED_Documento>(); }))
        return 0;
    form->setQtde_Impressa(AQtde_Impressa);
    form->setQtde_Permitida(AQtde_Permitida);
    form->setPermiteVisualizar(APermiteVisualizar);
    form->setPermiteSelecionaImpressora(APermiteSelecionaImpressora);
    form->setAoImprimir(AAoImprimir);
    if (APDFStream)
        form->OpenPdfFromStream(*APDFStream);
    // An error of the printer rule goes to the caller, before the window shows.
    form->AplicarRegraImpressora();
    form->exec();
    return form->Impressoes();
}
