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
#include "VexloError.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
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

    // The actions' bar on top, and under it what the next print will be.
    pnlAcoes = new QFrame(this);
    pnlAcoes->setObjectName(QStringLiteral("pnlAcoes"));
    pnlAcoes->setFrameShape(QFrame::StyledPanel);
    pnlAcoes->setFrameShadow(QFrame::Raised);
    pnlAcoes->setFixedHeight(FEscala.px(41 + 46));
    auto* barra = new QWidget(pnlAcoes);
    barra->setObjectName(QStringLiteral("pnlBotoes"));
    barra->setFixedHeight(FEscala.px(41));

    actAcoes = new QActionGroup(this);
    actAcoes->setObjectName(QStringLiteral("actAcoes"));
    actAcoes->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    actImprimir = new QAction(ImagemAtiva(kImgImprimir), tr("&Imprimir"), actAcoes);
    actImprimir->setObjectName(QStringLiteral("actImprimir"));
    actImprimir->setShortcut(QKeySequence::Print);
    addAction(actImprimir);

    // The default button: Enter prints, wherever the focus is in the window; Escape closes it.
    btnImprimir = new QPushButton(barra);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    BindButtonToAction(btnImprimir, actImprimir);
    btnImprimir->setDefault(true);
    btnImprimir->setGeometry(FEscala.px(280), FEscala.px(9), FEscala.px(145), FEscala.px(25));

    // What a long print is doing, beside the button.
    lblEtapa = new QLabel(barra);
    lblEtapa->setObjectName(QStringLiteral("lblEtapa"));
    lblEtapa->setGeometry(FEscala.px(435), FEscala.px(9), FEscala.px(250), FEscala.px(25));

    pnlResumo = new QFrame(pnlAcoes);
    pnlResumo->setObjectName(QStringLiteral("pnlResumo"));
    const auto rotulo = [this](const char* nome) {
        auto* label = new QLabel(pnlResumo);
        label->setObjectName(QLatin1String(nome));
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    lblDocumento = rotulo("lblDocumento");
    // A long name is cut rather than widen the window; the tooltip and the accessible name keep it.
    lblDocumento->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblDocumento->setFont(FEscala.tahoma(13, true));
    lblPaginas = rotulo("lblPaginas");
    lblImpressoes = rotulo("lblImpressoes");
    lblImpressora = rotulo("lblImpressora");
    lblImpressora->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblFixacao = rotulo("lblFixacao");
    auto* resumo = new QGridLayout(pnlResumo);
    resumo->setContentsMargins(FEscala.px(10), 0, FEscala.px(10), FEscala.px(4));
    resumo->setHorizontalSpacing(FEscala.px(16));
    resumo->setVerticalSpacing(FEscala.px(2));
    resumo->addWidget(lblDocumento, 0, 0);
    resumo->addWidget(lblPaginas, 0, 1);
    resumo->addWidget(lblImpressoes, 0, 2, Qt::AlignRight);
    resumo->addWidget(lblImpressora, 1, 0, 1, 2);
    resumo->addWidget(lblFixacao, 1, 2, Qt::AlignRight);
    resumo->setColumnStretch(0, 1);
    auto* acoes = new QVBoxLayout(pnlAcoes);
    acoes->setContentsMargins(0, 0, 0, 0);
    acoes->setSpacing(0);
    acoes->addWidget(barra);
    acoes->addWidget(pnlResumo, 1);

    // Each print of this opening, from its write-down on; shown once there is one.
    lstImpressoes = new QTreeWidget(this);
    lstImpressoes->setObjectName(QStringLiteral("lstImpressoes"));
    lstImpressoes->setAccessibleName(tr("Impressões feitas nesta janela"));
    lstImpressoes->setRootIsDecorated(false);
    lstImpressoes->setUniformRowHeights(true);
    lstImpressoes->setSelectionMode(QAbstractItemView::NoSelection);
    lstImpressoes->setHeaderLabels({ tr("Nº"), tr("Anotada"), tr("Cópias"), tr("Impressora"), tr("Trabalho"),
        tr("Saída"), tr("Serviço") });
    for (const auto& [coluna, largura] :
        { std::pair { 0, 26 }, { 1, 70 }, { 2, 142 }, { 3, 88 }, { 4, 84 }, { 5, 122 } })
        lstImpressoes->setColumnWidth(coluna, FEscala.px(largura));
    lstImpressoes->header()->setStretchLastSection(true);
    lstImpressoes->setFixedHeight(FEscala.px(92));
    lstImpressoes->hide();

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
    layout->addWidget(lstImpressoes);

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
    MostrarResumo();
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
    const int resposta = TDialogs::ExecPrintDialog(*PrintDialog);
    // The dialog may have made another printer current, printed or not.
    MostrarResumo();
    if (resposta != QDialog::Accepted)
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
    // The summary follows the count, the opened pages and the printer a print chose; the last
    // line says when it is being registered.
    connect(sessao, &TPrintSession::qtdeImpressaMudou, this, &TfrmGED_Documento::MostrarResumo);
    connect(sessao, &TPrintSession::etapaMudou, this, [this] {
        MostrarResumo();
        if (const qsizetype linhas = FSessao.ImpressoesDaAbertura().size())
            MostrarLinha(int(linhas - 1));
    });
    connect(sessao, &TPrintSession::impressoesDaAberturaMudou, this, &TfrmGED_Documento::MostrarLinha);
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

void TfrmGED_Documento::MostrarResumo()
{
    const TDocumentoPendente& documento = FSessao.Documento();
    lblDocumento->setText(tr("Documento: %1").arg(documento.assunto));
    lblDocumento->setToolTip(documento.assunto);
    lblDocumento->setAccessibleName(lblDocumento->text());

    const int paginas = FSessao.Paginas();
    lblPaginas->setText(tr("Páginas: %1").arg(paginas));
    lblPaginas->setAccessibleName(tr("Páginas do documento: %1").arg(paginas));

    const int feitas = FSessao.QtdeImpressa();
    const int permitidas = documento.cota.permitidas;
    if (permitidas > 0) {
        lblImpressoes->setText(tr("%1 de %2 impressões").arg(feitas).arg(permitidas));
        lblImpressoes->setAccessibleName(
            tr("Impressões feitas e permitidas: %1 de %2").arg(feitas).arg(permitidas));
    } else {
        lblImpressoes->setText(tr("Impressões feitas: %1, sem limite").arg(feitas));
        lblImpressoes->setAccessibleName(tr("Impressões feitas: %1; sem limite de impressões").arg(feitas));
    }

    // While a print runs, its worker draws on the current printer: it is not read meanwhile, and
    // the printer shown is the one the print took.
    if (FSessao.Ocupada())
        return;
    // A pinned document prints only on the printer remembered at this workstation; otherwise the
    // print dialog opens on the current one, which the user may change.
    const bool fixada = !PermiteSelecionaImpressora();
    QString impressora = fixada ? gv().ImpressoraPadrao() : QString();
    if (!fixada) {
        try {
            impressora = ImpressoraPadrao();
        } catch (const VexloError&) {
            // No printer installed: said as none below; the print dialog says why.
        }
    }
    if (impressora.isEmpty()) {
        lblImpressora->setText(
            fixada ? tr("Impressora: nenhuma definida nesta estação") : tr("Impressora: nenhuma instalada"));
        lblImpressora->setAccessibleName(lblImpressora->text());
    } else {
        lblImpressora->setText(tr("Impressora: %1").arg(impressora));
        lblImpressora->setAccessibleName(
            tr("Impressora em que o documento será impresso: %1").arg(impressora));
    }
    lblImpressora->setToolTip(impressora);
    if (fixada) {
        lblFixacao->setText(tr("Fixada nesta estação"));
        lblFixacao->setAccessibleName(
            tr("A impressora está fixada nesta estação de trabalho; o documento só sai nela."));
    } else {
        lblFixacao->setText(tr("Escolhida ao imprimir"));
        lblFixacao->setAccessibleName(tr("A impressora pode ser escolhida na janela de impressão."));
    }
}

void TfrmGED_Documento::MostrarLinha(int indice)
{
    const QList<TImpressaoDaAbertura>& linhas = FSessao.ImpressoesDaAbertura();
    if (indice < 0 || indice >= linhas.size())
        return;
    const TImpressaoDaAbertura& linha = linhas[indice];
    const TImpressao& impressao = linha.impressao;
    const bool ultima = indice == linhas.size() - 1;

    // The number the print's stamp carries: the record's count once it is counted.
    const QString numero = QString::number(FSessao.Documento().cota.impressas + indice + 1);
    const QString anotada = impressao.feitaEm.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    const QString copias = impressao.paginas.isEmpty()
        ? tr("%1 (todas as páginas)").arg(impressao.copias)
        : tr("%1 (páginas %2)").arg(impressao.copias).arg(impressao.paginas);

    QString trabalho;
    if (!linha.entregue)
        trabalho = tr("enviando ...");
    else if (!linha.erroEntrega.isEmpty())
        trabalho = tr("não entregue");
    else if (impressao.trabalho > 0)
        trabalho = tr("nº %1").arg(impressao.trabalho);
    else
        trabalho = tr("entregue");

    QString saida;
    if (linha.desfecho) {
        switch (*linha.desfecho) {
        case JobOutcome::Printed:
            saida = tr("impressa");
            break;
        case JobOutcome::Delivered:
            saida = tr("entregue à impressora");
            break;
        case JobOutcome::Aborted:
            saida = tr("não saiu: interrompida");
            break;
        case JobOutcome::Cancelled:
            saida = tr("não saiu: cancelada");
            break;
        }
        if (!linha.motivo.isEmpty())
            saida = tr("%1 (%2)").arg(saida, linha.motivo);
    } else if (linha.entregue && !linha.erroEntrega.isEmpty())
        saida = tr("não saiu: %1").arg(linha.erroEntrega);
    else if (linha.acompanhada)
        saida = tr("na impressora ...");
    else if (linha.entregue && impressao.trabalho <= 0)
        // A file, or a printer whose job cannot be followed: nothing more will be heard.
        saida = tr("entregue");

    QString servico;
    if (linha.registro)
        servico = *linha.registro == TRegistroImpressao::Registrada ? tr("contada pelo serviço")
                                                                    : tr("aguardando no diário");
    else if (ultima && FSessao.EtapaAtual() == TPrintSession::Etapa::Registro)
        servico = tr("registrando ...");

    QTreeWidgetItem* item = lstImpressoes->topLevelItem(indice);
    if (!item)
        item = new QTreeWidgetItem(lstImpressoes);
    const QStringList colunas { numero, anotada, copias, impressao.impressora, trabalho, saida, servico };
    for (int coluna = 0; coluna < colunas.size(); ++coluna) {
        item->setText(coluna, colunas[coluna]);
        item->setToolTip(coluna, colunas[coluna]);
    }
    // Read as one sentence by a screen reader.
    const QString frase
        = tr("Impressão nº %1, anotada às %2; cópias: %3; impressora %4; trabalho: %5; saída: %6; "
             "serviço: %7")
              .arg(numero, anotada, copias, impressao.impressora, trabalho,
                  saida.isEmpty() ? tr("sem notícia") : saida,
                  servico.isEmpty() ? tr("sem notícia") : servico);
    for (int coluna = 0; coluna < colunas.size(); ++coluna)
        item->setData(coluna, Qt::AccessibleTextRole, frase);
    lstImpressoes->show();
    lstImpressoes->scrollToItem(item);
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
