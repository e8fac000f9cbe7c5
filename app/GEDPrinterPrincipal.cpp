#include "GEDPrinterPrincipal.h"

#include "ActionButton.h"
#include "AppConfig.h"
#include "DesignScale.h"
#include "Dialogs.h"
#include "DocumentoPendente.h"
#include "DocumentosGrid.h"
#include "DownloadStatusText.h"
#include "ErrorBox.h"
#include "FDMemTable.h"
#include "FilterHeader.h"
#include "GEDDocumento.h"
#include "GV.h"
#include "IdleUpdate.h"
#include "Log.h"
#include "LoginAcesso.h"
#include "PrintHistory.h"
#include "PrintJournal.h"
#include "RepositoryImages.h"
#include "ServiceGED.h"
#include "StampTemplate.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSysInfo>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const kProcessandoPendentes
    = QT_TRANSLATE_NOOP("TfrmGEDPrinterPrincipal", "Aguarde, processando documentos pendentes...");
const char* const kCarregandoDocumento
    = QT_TRANSLATE_NOOP("TfrmGEDPrinterPrincipal", "Aguarde, carregando documento para impressão ...");
const char* const kAbrindoDocumento
    = QT_TRANSLATE_NOOP("TfrmGEDPrinterPrincipal", "Aguarde, abrindo o documento ...");
constexpr int kIntervaloAtualizacao = 120000;
// The download's status text is repainted at most this often.
constexpr int kIntervaloProgressoMs = 100;

QWidget* painel(const QString& name, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

} // namespace

TfrmGEDPrinterPrincipal::TfrmGEDPrinterPrincipal(QWidget* parent)
    : QMainWindow(parent)
    , FEscala(120.0)
    , FAbrirDocumento(AbrirPDFDocumento)
    , FJournal(std::make_unique<TPrintJournal>())
    , FHistorico(std::make_unique<TPrintHistory>(
          QFileInfo(FJournal->FilePath()).dir().filePath(QLatin1String(PrintHistoryFileName))))
    , Timer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmGEDPrinterPrincipal"));
    Timer->setObjectName(QStringLiteral("Timer"));
    connect(Timer, &QTimer::timeout, this, &TfrmGEDPrinterPrincipal::TimerTimer);

    // "&" marks each button's Alt+letter.
    actFechar = NovaAcao(
        QStringLiteral("actFechar"), tr("&Fechar"), kImgFechar, &TfrmGEDPrinterPrincipal::actFecharExecute);
    actLogin = NovaAcao(
        QStringLiteral("actLogin"), tr("&Login"), kImgLogin, &TfrmGEDPrinterPrincipal::actLoginExecute);
    actLogOff = NovaAcao(
        QStringLiteral("actLogOff"), tr("L&ogOff"), kImgLogOff, &TfrmGEDPrinterPrincipal::actLogOffExecute);
    actImprimir = NovaAcao(QStringLiteral("actImprimir"), tr("&Imprimir"), kImgImprimir,
        &TfrmGEDPrinterPrincipal::actImprimirExecute);

    CriarLayout();
    CriarTeclado();
    AtualizarAcoes();
    OnIdle(this, [this] { AtualizarAcoes(); });
}

TfrmGEDPrinterPrincipal::~TfrmGEDPrinterPrincipal()
{
    // The grid's model must not outlive the table it reads.
    dbgDocumentos->setTable(nullptr);
}

void TfrmGEDPrinterPrincipal::setAbrirDocumento(TAbrirDocumento abrir)
{
    FAbrirDocumento = abrir ? std::move(abrir) : TAbrirDocumento(AbrirPDFDocumento);
}

// Layout: buttons on the left, the title and the grid with the print button beside it, the
// status line at the bottom.
void TfrmGEDPrinterPrincipal::CriarLayout()
{
    setWindowTitle(tr("GED - Vexlo - impressão de documentos"));
    setFont(FEscala.tahoma(13));

    auto* client = painel(QStringLiteral("pnlClient"), this);
    setCentralWidget(client);

    auto* pnlLeft = painel(QStringLiteral("pnlLeft"), client);
    pnlLeft->setFixedWidth(FEscala.px(121));
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(FEscala.px(1), 0, FEscala.px(1), 0);
    left->setSpacing(0);
    for (auto [name, action] : { std::pair { "btnFechar", actFechar }, std::pair { "btnLogin", actLogin },
             std::pair { "btnLogOff", actLogOff } })
        left->addWidget(NovoBotao(QString::fromLatin1(name), action, pnlLeft));
    left->addStretch(1);

    auto* pnlContainer = painel(QStringLiteral("pnlContainer"), client);
    auto* pnlTituloCliente = new QLabel(tr("Documento pendentes para impressão"), pnlContainer);
    pnlTituloCliente->setObjectName(QStringLiteral("pnlTituloCliente"));
    pnlTituloCliente->setFixedHeight(FEscala.px(41));
    pnlTituloCliente->setAlignment(Qt::AlignCenter);
    pnlTituloCliente->setFont(FEscala.tahoma(17, true));

    dbgDocumentos = new TDocumentosGrid(FEscala.factor(), pnlContainer);
    auto* pnlLateral = painel(QStringLiteral("pnlLateral"), pnlContainer);
    pnlLateral->setFixedWidth(FEscala.px(136));
    auto* lateral = new QVBoxLayout(pnlLateral);
    lateral->setContentsMargins(FEscala.px(1), 0, FEscala.px(1), 0);
    lateral->addWidget(NovoBotao(QStringLiteral("btnImprimir"), actImprimir, pnlLateral));
    lateral->addStretch(1);

    auto* gridRow = new QHBoxLayout;
    gridRow->setSpacing(0);
    gridRow->addWidget(dbgDocumentos, 1);
    gridRow->addWidget(pnlLateral);
    auto* container = new QVBoxLayout(pnlContainer);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    container->addWidget(pnlTituloCliente);
    container->addLayout(gridRow, 1);

    pnlStatus = new QLabel(client);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setAccessibleName(tr("Status"));
    pnlStatus->setFixedHeight(FEscala.px(41));
    pnlStatus->setAlignment(Qt::AlignCenter);
    pnlStatus->setFrameShape(QFrame::StyledPanel);
    pnlStatus->setFont(FEscala.tahoma(16, true));

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(pnlLeft);
    middle->addWidget(pnlContainer, 1);
    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(middle, 1);
    outer->addWidget(pnlStatus);

    resize(FEscala.px(1223), FEscala.px(659));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The keyboard: the list holds the focus, Enter or a double-click on a row prints it, F5
// refreshes now. Tab follows the reading order as the controls were made.
void TfrmGEDPrinterPrincipal::CriarTeclado()
{
    QTableView* lista = dbgDocumentos->view();
    // Not the view's "activated": where the desktop opens items on a single click, a click that
    // only chooses a row would print it.
    connect(lista, &QAbstractItemView::doubleClicked, this, &TfrmGEDPrinterPrincipal::AbrirLinha);
    lista->installEventFilter(this);
    auto* atualizar = new QShortcut(QKeySequence(Qt::Key_F5), this);
    atualizar->setObjectName(QStringLiteral("atalhoAtualizar"));
    connect(atualizar, &QShortcut::activated, this, &TfrmGEDPrinterPrincipal::TimerTimer);

    // Set before the window shows, so the first key never lands on Fechar.
    FocarLista();
}

void TfrmGEDPrinterPrincipal::FocarLista()
{
    dbgDocumentos->view()->setFocus(Qt::OtherFocusReason);
}

// The row under the keyboard or the mouse goes through Imprimir and its rule, weighed for that
// row now: the idle update may not have run since the row was chosen.
void TfrmGEDPrinterPrincipal::AbrirLinha()
{
    AtualizarAcoes();
    if (actImprimir->isEnabled())
        actImprimir->trigger();
}

QAction* TfrmGEDPrinterPrincipal::NovaAcao(
    const QString& name, const QString& caption, int image, void (TfrmGEDPrinterPrincipal::*execute)())
{
    auto* action = new QAction(ImagemAtiva(image), caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, execute);
    addAction(action);
    return action;
}

QPushButton* TfrmGEDPrinterPrincipal::NovoBotao(const QString& name, QAction* action, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(FEscala.px(name == u"btnImprimir" ? 134 : 119), FEscala.px(64));
    button->setIconSize(QSize(32, 32));
    BindButtonToAction(button, action);
    return button;
}

bool TfrmGEDPrinterPrincipal::event(QEvent* event)
{
    // The first activation signs the user in; later returns to the window (from its own
    // dialogs or from another program) do not.
    if (event->type() == QEvent::WindowActivate && !FAtivado) {
        FAtivado = true;
        QTimer::singleShot(0, this, &TfrmGEDPrinterPrincipal::FormActivate);
    }
    return QMainWindow::event(event);
}

bool TfrmGEDPrinterPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgDocumentos->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A held key opens one document, once.
            if (!key->isAutoRepeat())
                AbrirLinha();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Actions and their rules, evaluated whenever the window system is idle.

void TfrmGEDPrinterPrincipal::AtualizarAcoes()
{
    // A button about to be disabled hands the focus to the list: Qt would pass it on along the
    // tab chain, and past Imprimir that is Fechar, where a Space would end the program.
    const bool imprimir = actImprimirUpdate();
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        if ((button->objectName() == u"btnLogin" && FLogado)
            || (button->objectName() == u"btnLogOff" && !FLogado)
            || (button->objectName() == u"btnImprimir" && !imprimir))
            FocarLista();
    }
    actLogin->setEnabled(!FLogado);
    actLogOff->setEnabled(FLogado);
    actImprimir->setEnabled(imprimir);
}

// A row whose counts are missing or not whole numbers cannot be weighed against its quota:
// it is not printed.
bool TfrmGEDPrinterPrincipal::actImprimirUpdate() const
{
    if (!FLogado || !FtbDocumentos || !FtbDocumentos->Active() || FtbDocumentos->RecordCount() < 1)
        return false;
    const auto documento = DocumentoPendente(*FtbDocumentos, dbgDocumentos->focusedRow());
    return documento && documento->cota.disponivel();
}

void TfrmGEDPrinterPrincipal::actFecharExecute()
{
    close();
}

void TfrmGEDPrinterPrincipal::actLoginExecute()
{
    RunShowingErrors(this, [this] {
        if (FLogado)
            return;
        Entrar();
        GetDocumentos();
        FocarLista();
    });
}

void TfrmGEDPrinterPrincipal::actLogOffExecute()
{
    FLogado = false;
    SetStatus(QString());
    if (FtbDocumentos) {
        FtbDocumentos->Close();
        dbgDocumentos->tableReset();
    }
}

void TfrmGEDPrinterPrincipal::actImprimirExecute()
{
    RunShowingErrors(this, [this] { Imprimir(); });
}

// Flows.

void TfrmGEDPrinterPrincipal::FormActivate()
{
    RunShowingErrors(this, [this] {
        if (FLogado)
            return;
        MostrarAvisoDiario();
        Entrar();
        GetDocumentos();
        FocarLista();
        Timer->setInterval(kIntervaloAtualizacao);
        Timer->start();
    });
}

void TfrmGEDPrinterPrincipal::Entrar()
{
    FLogado = LoginAcesso(this);
}

void TfrmGEDPrinterPrincipal::TimerTimer()
{
    if (!FProcessando && FLogado)
        GetDocumentos();
}

void TfrmGEDPrinterPrincipal::GetDocumentos()
{
    if (!FLogado)
        return;
    SetStatus(tr(kProcessandoPendentes));
    FJournal->Assumir(TPrintJournal::SharedPathOfEarlierVersions());
    FJournal->ReenviarPendentes();
    auto table = TServiceGED::GetDocumentosPendentesImpressao(gv().User().ID_Empresa(), gv().User().id());
    // Prints still waiting for the service have used their quota all the same.
    if (table)
        FJournal->AjustarPendentes(*table);
    MostrarDocumentos(std::move(table));
    SetStatus(FJournal->TextoPendentes());
    MostrarAvisoDiario();
}

void TfrmGEDPrinterPrincipal::MostrarDocumentos(std::unique_ptr<TFDMemTable> table)
{
    std::unique_ptr<TFDMemTable> previous = std::exchange(FtbDocumentos, std::move(table));
    dbgDocumentos->setTable(FtbDocumentos.get());
}

// Only the text is painted: a click or key waits until the long call ends, so no other
// action starts in the middle of this one.
void TfrmGEDPrinterPrincipal::SetStatus(const QString& text)
{
    pnlStatus->setText(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmGEDPrinterPrincipal::Imprimir()
{
    const int row = dbgDocumentos->focusedRow();
    TFDMemTable* table = FtbDocumentos.get();
    if (FProcessando || !table || !actImprimirUpdate())
        return;
    // Read before printing: a print that could not be registered afterwards would be lost.
    const TDocumentoPendente documento = *DocumentoPendente(*table, row);

    FProcessando = true;
    std::unique_ptr<QIODevice> stream;
    const auto fim = qScopeGuard([&] {
        stream.reset();
        FProcessando = false;
    });

    SetStatus(tr(kCarregandoDocumento));
    QElapsedTimer desdeUltimo;
    stream = TServiceGED::GetArquivoFromFileName(documento.arquivo, [&](qint64 recebidos, qint64 total) {
        if (desdeUltimo.isValid() && desdeUltimo.elapsed() < kIntervaloProgressoMs && recebidos != total)
            return;
        desdeUltimo.start();
        SetStatus(TextoProgressoDownload(recebidos, total));
    });
    SetStatus(tr(kAbrindoDocumento));

    // Each print is stamped, written down before its job and registered right after it; the
    // rows of its control record count it at once, and the history keeps it.
    int feitas = 0;
    QHash<QString, QString> carimbos;
    TAoImprimir aoImprimir;
    aoImprimir.Carimbo = [&](const TImpressao& impressao) {
        const TPrintStamp carimbo = Carimbo(documento, impressao, documento.cota.impressas + feitas + 1);
        carimbos.insert(impressao.id, carimbo.line);
        return carimbo;
    };
    aoImprimir.Anotar = [&](const TImpressao& impressao) {
        FJournal->Anotar(documento.idDocCtrlUsr, documento.cota.impressas + feitas++, impressao);
        ContarImpressao(table, documento.idDocCtrlUsr);
    };
    aoImprimir.Registrar = [&](const TImpressao& impressao) {
        const TRegistroImpressao registro = FJournal->Registrar(impressao.id);
        Historico(
            documento, impressao, carimbos.value(impressao.id), registro == TRegistroImpressao::Registrada);
        SetStatus(FJournal->TextoPendentes());
        MostrarAvisoDiario();
    };
    // Once an event loop runs again (the print window's, or this one's after an opening error),
    // the document is no longer being opened; a print may have put its own text meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (pnlStatus->text() == tr(kAbrindoDocumento))
            pnlStatus->clear();
    });
    FAbrirDocumento(documento.cota.impressas, documento.cota.permitidas, documento.permiteVisualizar,
        documento.permiteSelImpressora, stream.get(), aoImprimir);
}

// The workstation's stamp for this print, numbered as the record's count once it is counted.
TPrintStamp TfrmGEDPrinterPrincipal::Carimbo(
    const TDocumentoPendente& documento, const TImpressao& impressao, int numero) const
{
    const AppConfig& config = appConfig();
    TPrintStamp carimbo;
    carimbo.watermark = config.watermark;
    if (config.stamp.isEmpty())
        return carimbo;
    StampFields campos;
    campos.documento = documento.assunto;
    campos.docId = documento.docId;
    campos.controle = documento.idDocCtrlUsr;
    campos.impressao = numero;
    campos.cota = documento.cota.permitidas;
    campos.usuario = gv().User().name();
    campos.email = gv().User().email();
    campos.estacao = QSysInfo::machineHostName();
    campos.impressora = impressao.impressora;
    campos.data = impressao.feitaEm.toLocalTime();
    campos.id = impressao.id;
    carimbo.line = ExpandStamp(config.stamp, campos);
    return carimbo;
}

void TfrmGEDPrinterPrincipal::Historico(const TDocumentoPendente& documento, const TImpressao& impressao,
    const QString& carimbo, bool confirmada) const
{
    TImpressaoHistorico linha;
    linha.id = impressao.id;
    linha.impressaEm = impressao.feitaEm;
    linha.usuario = gv().User().name();
    linha.email = gv().User().email();
    linha.idDocCtrlUsr = documento.idDocCtrlUsr;
    linha.docId = documento.docId;
    linha.documento = documento.assunto;
    linha.paginas = impressao.paginas;
    linha.copias = impressao.copias;
    linha.impressora = impressao.impressora;
    linha.carimbo = carimbo;
    linha.confirmada = confirmada;
    const QString erro = FHistorico->Append(linha);
    if (!erro.isEmpty())
        qCWarning(lcJournal).noquote() << "print history:" << erro;
}

// The local count goes up until the next refresh brings the service's own.
void TfrmGEDPrinterPrincipal::ContarImpressao(TFDMemTable* table, int AId_doc_ctrl_usr)
{
    if (table != FtbDocumentos.get())
        return;
    for (const int row : SomarImpressoes(*table, { { AId_doc_ctrl_usr, 1 } }))
        dbgDocumentos->rowChanged(row);
}

// A journal that was set aside or cannot be written is told once.
void TfrmGEDPrinterPrincipal::MostrarAvisoDiario()
{
    const QString aviso = FJournal->TakeMensagem();
    if (!aviso.isEmpty())
        TDialogs::ShowMessage(this, aviso);
}
