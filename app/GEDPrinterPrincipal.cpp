#include "GEDPrinterPrincipal.h"

#include "AccountLayout.h"
#include "ActionButton.h"
#include "AppConfig.h"
#include "AtualizacaoLista.h"
#include "AvisosDesktop.h"
#include "DesignScale.h"
#include "Dialogs.h"
#include "DocumentoPendente.h"
#include "DocumentosGrid.h"
#include "DocumentosModel.h"
#include "DownloadStatusText.h"
#include "ErrorBox.h"
#include "FDMemTable.h"
#include "FilterHeader.h"
#include "GEDDocumento.h"
#include "GV.h"
#include "IdleUpdate.h"
#include "IndicadorEspera.h"
#include "Log.h"
#include "LoginAcesso.h"
#include "PrintFollowUp.h"
#include "PrintHistory.h"
#include "PrintJournal.h"
#include "RepositoryImages.h"
#include "StampTemplate.h"
#include "StampText.h"
#include "TrayIcon.h"
#include "UrlEncoding.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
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
#include <QThread>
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

// The print window, opened without waiting: this window's handlers run no nested loop. The
// prints it makes reach the rows through the session's signals.
void AbrirSemEsperar(TPrintSession& sessao, QWidget* parent)
{
    AbrirPDFDocumento(sessao, sessao.Stream(), parent, {});
}

QWidget* painel(const QString& name, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

} // namespace

TfrmGEDPrinterPrincipal::TfrmGEDPrinterPrincipal(TComposicao composicao, QWidget* parent)
    : QMainWindow(parent)
    , FEscala(120.0)
    , FAbrirDocumento(AbrirSemEsperar)
    , FJournal(std::move(composicao.journal))
    , FHistorico(std::move(composicao.historico))
    , FAcompanhamento(composicao.acompanhamento.release())
    , Timer(new QTimer(this))
    , FChamada(new TServiceCall(this))
    , FAtualizacao(std::make_unique<TAtualizacaoLista>(*FChamada, *FJournal))
    , FAvisos(composicao.avisos.release())
{
    // Kept as long as the window, as its children.
    FAcompanhamento->setParent(this);
    FAvisos->setParent(this);
    FAvisos->setJanela(this);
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
    actCancelar = NovaAcao(QStringLiteral("actCancelar"), tr("&Cancelar"), kImgFechar,
        &TfrmGEDPrinterPrincipal::actCancelarExecute);
    // Escape leaves a wait, and only a wait.
    actCancelar->setShortcut(QKeySequence(Qt::Key_Escape));

    CriarLayout();
    // The actions follow the call's busy state; no handler repeats the guard.
    connect(FEspera, &TIndicadorEspera::esperaMudou, this, [this](bool esperando) {
        // The text moves aside for the time and the button at the line's right end.
        pnlStatus->setAlignment(esperando ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        AtualizarAcoes();
    });
    connect(FEspera, &TIndicadorEspera::focoLiberado, this, &TfrmGEDPrinterPrincipal::FocarLista);
    CriarTeclado();
    connect(FAvisos, &TAvisosDesktop::documentoEscolhido, this, &TfrmGEDPrinterPrincipal::MostrarDocumento);
    connect(FAvisos, &TAvisosDesktop::mostrar, this, [this] { MostrarDocumento(0); });
    connect(FAvisos, &TAvisosDesktop::atualizar, this, &TfrmGEDPrinterPrincipal::TimerTimer);
    connect(FAvisos, &TAvisosDesktop::fechar, actFechar, &QAction::trigger);
    // Starting with the desktop session, under the buttons, as in the tray's menu.
    auto* pnlLeft = findChild<QWidget*>(QStringLiteral("pnlLeft"));
    auto* chkIniciarComSessao = new QCheckBox(tr("Iniciar com\na sessão"), pnlLeft);
    chkIniciarComSessao->setObjectName(QStringLiteral("chkIniciarComSessao"));
    BindCheckBoxToAction(chkIniciarComSessao, FAvisos->Bandeja()->iniciarComSessao());
    pnlLeft->layout()->addWidget(chkIniciarComSessao);
    setTabOrder(findChild<QPushButton*>(QStringLiteral("btnLogOff")), chkIniciarComSessao);
    AtualizarAcoes();
    OnIdle(this, [this] { AtualizarAcoes(); });

    connect(FAcompanhamento, &TPrintFollowUp::statusChanged, this, &TfrmGEDPrinterPrincipal::SetStatus);
    connect(FAcompanhamento, &TPrintFollowUp::outcome, FAvisos, &TAvisosDesktop::AvisarDesfecho);
    connect(FAcompanhamento, &TPrintFollowUp::jobStopped, FAvisos, &TAvisosDesktop::AvisarParada);
    // Bad news is said at once, over whatever window is open, once the current handler is done.
    connect(FAcompanhamento, &TPrintFollowUp::badNews, this, [this](const QString& message) {
        QTimer::singleShot(0, this, [this, message] {
            QWidget* modal = QApplication::activeModalWidget();
            TDialogs::ShowMessage(modal ? modal : this, message);
        });
    });
    // The user's own job, stopped or long waiting, may be cancelled; it stays counted.
    connect(FAcompanhamento, &TPrintFollowUp::cancelOffered, this,
        [this](const QString& id, const QString& impressora, const QString& motivo) {
            QTimer::singleShot(0, this, [this, id, impressora, motivo] {
                QWidget* modal = QApplication::activeModalWidget();
                if (TDialogs::Ask(modal ? modal : this,
                        tr("A impressão %1 aguarda na impressora %2: %3.\nCancelar o trabalho? A impressão "
                           "continua contada.")
                            .arg(id.left(8), impressora, motivo)))
                    FAcompanhamento->Cancel(id);
            });
        });
    FAcompanhamento->LookUpLeftOpen();
}

TfrmGEDPrinterPrincipal::~TfrmGEDPrinterPrincipal()
{
    // The call's worker may use the journal and the session: it ends before they go.
    delete std::exchange(FChamada, nullptr);
    delete std::exchange(FSessao, nullptr);
    // The grid's model must not outlive the table it reads.
    dbgDocumentos->setTable(nullptr);
}

void TfrmGEDPrinterPrincipal::setAbrirDocumento(TAbrirDocumento abrir)
{
    FAbrirDocumento = abrir ? std::move(abrir) : TAbrirDocumento(AbrirSemEsperar);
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
    pnlStatus->setIndent(FEscala.px(8));
    pnlStatus->setFrameShape(QFrame::StyledPanel);
    pnlStatus->setFont(FEscala.tahoma(16, true));

    // While a call is out: for how long, and the way out, at the status line's right end.
    FEspera = new TIndicadorEspera(*FChamada, actCancelar, pnlStatus);
    auto* espera = new QHBoxLayout(pnlStatus);
    espera->setContentsMargins(FEscala.px(4), FEscala.px(2), FEscala.px(4), FEscala.px(2));
    espera->addStretch(1);
    espera->addWidget(FEspera);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(pnlLeft);
    middle->addWidget(pnlContainer, 1);
    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(middle, 1);
    outer->addWidget(pnlStatus);

    FTamanhoPadrao = QSize(FEscala.px(1223), FEscala.px(659));
    resize(FTamanhoPadrao);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmGEDPrinterPrincipal::RestaurarLayout()
{
    FConta = TAccountLayout::accountKey(gv().BaseURL(), gv().User().ID_Empresa(), gv().User().id());
    const TAccountLayout layout = TAccountLayout::load(FConta);
    dbgDocumentos->setUserColumnWidths(layout.columnWidths);
    if (!layout.windowSize.isValid() || isMaximized() || isFullScreen())
        return;
    // Around the same centre, within the screen.
    const QPoint centre = geometry().center();
    QSize size = layout.windowSize;
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    move(centre - rect().center());
}

void TfrmGEDPrinterPrincipal::LembrarLayout()
{
    if (FConta.isEmpty())
        return;
    TAccountLayout layout;
    const QSize size = isMaximized() || isFullScreen() ? normalGeometry().size() : this->size();
    if (size != FTamanhoPadrao)
        layout.windowSize = size;
    layout.columnWidths = dbgDocumentos->userColumnWidths();
    if (!layout.save(FConta))
        qCWarning(lcSettings).noquote()
            << "the window's layout could not be kept in" << TAccountLayout::settingsFile();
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

void TfrmGEDPrinterPrincipal::MostrarDocumento(int AId_doc_ctrl_usr)
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // A print or a dialog under way keeps its row and its focus.
    if (FSessao || QApplication::activeModalWidget())
        return;
    QTableView* lista = dbgDocumentos->view();
    const QAbstractItemModel* model = lista->model();
    for (int row = 0; AId_doc_ctrl_usr != 0 && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, TDocumentosModel::ID);
        if (index.data().toInt() == AId_doc_ctrl_usr) {
            lista->setCurrentIndex(index);
            lista->scrollTo(index);
            break;
        }
    }
    FocarLista();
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
    // An action runs only while its rule allows it, weighed again now: the idle update may not
    // have run since the rule last changed. No handler repeats the rule.
    connect(action, &QAction::triggered, this, [this, action, execute] {
        AtualizarAcoes();
        if (action->isEnabled())
            (this->*execute)();
    });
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
    const bool livre = !Ocupado();
    const bool login = !FLogado && !FEntrando && livre;
    const bool logOff = FLogado && livre;
    const bool imprimir = livre && actImprimirUpdate();
    // A button about to be disabled hands the focus to the list: Qt would pass it on along the
    // tab chain, and past Imprimir that is Fechar, where a Space would end the program.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        if ((button->objectName() == u"btnLogin" && !login)
            || (button->objectName() == u"btnLogOff" && !logOff)
            || (button->objectName() == u"btnImprimir" && !imprimir))
            FocarLista();
    }
    actLogin->setEnabled(login);
    actLogOff->setEnabled(logOff);
    actImprimir->setEnabled(imprimir);
}

bool TfrmGEDPrinterPrincipal::ChamadaEmAndamento() const
{
    return (FChamada && FChamada->running()) || TServiceCall::anyRunning();
}

bool TfrmGEDPrinterPrincipal::Ocupado() const
{
    return FSessao || ChamadaEmAndamento();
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
        Entrar();
        GetDocumentos();
        FocarLista();
    });
}

void TfrmGEDPrinterPrincipal::actLogOffExecute()
{
    LembrarLayout();
    FConta.clear();
    FLogado = false;
    FAvisos->Saiu();
    // Nothing sent from now on may carry this user's token. The journal keeps its prints under
    // their owner for the owner's next sign-in.
    gv().EncerrarSessao();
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
        // A Login typed ahead may have opened the sign-in already; its round starts the list.
        if (!FLogado && !FEntrando) {
            MostrarAvisoDiario();
            Entrar();
            GetDocumentos();
            FocarLista();
        }
        // Each round looks whether somebody is signed in.
        Timer->setInterval(kIntervaloAtualizacao);
        Timer->start();
    });
}

void TfrmGEDPrinterPrincipal::Entrar()
{
    FEntrando = true;
    const auto fechado = qScopeGuard([this] { FEntrando = false; });
    FLogado = LoginAcesso(this);
    if (FLogado)
        RestaurarLayout();
    // Prints the service refused, or that waited for a sign-in, go again once.
    if (FLogado) {
        FJournal->NovoLogin();
        FAvisos->NovoLogin();
    }
}

void TfrmGEDPrinterPrincipal::TimerTimer()
{
    RunShowingErrors(this, [this] { AtualizarLista(); });
}

void TfrmGEDPrinterPrincipal::AtualizarLista()
{
    if (FLogado && !Ocupado())
        GetDocumentos();
}

void TfrmGEDPrinterPrincipal::GetDocumentos()
{
    if (!FLogado || FFechando || FChamada->running())
        return;
    SetStatus(tr(kProcessandoPendentes));
    FAtualizacao->Iniciar(tr(kProcessandoPendentes), gv().User().ID_Empresa(), gv().User().id(), this,
        [this](const TServiceCall::Result& result, TAtualizacaoLista::Resultado& lista) {
            ListaRecebida(result, lista);
        });
}

// A failed round of waiting prints is said after the list it let come.
void TfrmGEDPrinterPrincipal::ListaRecebida(const TServiceCall::Result& result, TAtualizacaoLista::Resultado& lista)
{
    if (FFechando)
        return;
    const bool cancelada = !result.completed() && result.outcome != TServiceCall::Outcome::Failed;
    if (!cancelada && !lista.erroReenvio.isEmpty())
        TDialogs::ShowError(this, lista.erroReenvio);
    if (result.outcome == TServiceCall::Outcome::Failed) {
        SetStatus(QString());
        TDialogs::ShowError(this, result.error);
        return;
    }
    if (cancelada) {
        // The rows shown before stay.
        SetStatus(tr("Atualização cancelada; a lista mostrada é a anterior."));
        return;
    }
    // A sign-off meanwhile shows no rows.
    if (!FLogado)
        return;
    MostrarDocumentos(std::move(lista.tabela));
    FAvisos->ListaMostrada(FtbDocumentos.get(), gv().User().name());
    SetStatus(lista.situacao);
    FAvisos->RecusasVistas(lista.pendentes);
    MostrarAvisoDiario();
}

void TfrmGEDPrinterPrincipal::MostrarDocumentos(std::unique_ptr<TFDMemTable> table)
{
    std::unique_ptr<TFDMemTable> previous = std::exchange(FtbDocumentos, std::move(table));
    // A reader keeps the row, the selection and the filter.
    dbgDocumentos->replaceTable(FtbDocumentos.get());
}

void TfrmGEDPrinterPrincipal::actCancelarExecute()
{
    // A print already written down goes on to its end; anything before that is left.
    if (FSessao && FSessao->Anotada())
        SetStatus(tr("O registro da impressão continua em segundo plano ..."));
    else if (FSessao ? FSessao->Cancelar() : FChamada->cancel())
        SetStatus(tr("Cancelando ..."));
    else
        SetStatus(tr("O registro da impressão continua em segundo plano ..."));
}

// Closing ends the call out (a registration too: the journal keeps its print for the next
// sign-in) and lets the program end.
void TfrmGEDPrinterPrincipal::closeEvent(QCloseEvent* event)
{
    FFechando = true;
    LembrarLayout();
    Timer->stop();
    FChamada->abandon();
    QMainWindow::closeEvent(event);
}

// The text is painted at once; a click or key is taken by the event loop, and the actions
// that must not start meanwhile are disabled while a call is out.
void TfrmGEDPrinterPrincipal::SetStatus(const QString& text)
{
    // Any other text replaces the one of a document being opened.
    FAbrindoDocumento = false;
    pnlStatus->setText(text);
}

// The print session runs the print; this window starts it, shows where it stands and opens the
// document window once the download is there.
void TfrmGEDPrinterPrincipal::Imprimir()
{
    TFDMemTable* table = FtbDocumentos.get();
    // Read before printing: a print that could not be registered afterwards would be lost.
    const std::optional<TDocumentoPendente> linha
        = table ? DocumentoPendente(*table, dbgDocumentos->focusedRow()) : std::nullopt;
    if (!linha)
        return;
    const TDocumentoPendente& documento = *linha;

    auto* sessao = new TPrintSession(documento, *FChamada, FJournal.get(), FHistorico.get(), this);
    sessao->setAcompanhamento(FAcompanhamento);
    FSessao = sessao;
    AtualizarAcoes();
    connect(sessao, &TPrintSession::etapaMudou, this, [this](TPrintSession::Etapa etapa) {
        if (etapa == TPrintSession::Etapa::Download)
            SetStatus(tr(kCarregandoDocumento));
        else if (etapa == TPrintSession::Etapa::Registro)
            SetStatus(tr("Registrando a impressão no serviço ..."));
    });
    connect(sessao, &TPrintSession::progresso, this,
        [this](TPrintSession::Etapa etapa, qint64 feito, qint64 total) {
            if (etapa == TPrintSession::Etapa::Download && FChamada->running())
                SetStatus(TextoProgressoDownload(feito, total));
        });
    connect(sessao, &TPrintSession::baixado, this, [this, sessao] {
        SetStatus(tr(kAbrindoDocumento));
        FAbrindoDocumento = true;
        const bool aberta = RunShowingErrors(this, [&] { FAbrirDocumento(*sessao, this); });
        // Once the window is up the document is no longer being opened; a print may have put
        // its own text meanwhile.
        if (FAbrindoDocumento)
            SetStatus(QString());
        if (!aberta)
            sessao->Encerrar();
    });
    connect(sessao, &TPrintSession::cancelada, this, [this](TPrintSession::Etapa etapa) {
        if (etapa == TPrintSession::Etapa::Download)
            SetStatus(tr("Download cancelado; nada foi impresso nem contado."));
        else
            SetStatus(tr("Impressão cancelada; nada foi impresso nem contado."));
    });
    connect(sessao, &TPrintSession::falhou, this,
        [this, sessao](TPrintSession::Etapa etapa, const QString& motivo) {
            if (etapa != TPrintSession::Etapa::Download)
                return; // the document window says it
            SetStatus(QString());
            TDialogs::ShowError(this, motivo);
            sessao->Encerrar();
        });
    // The rows of its control record count it at once.
    connect(sessao, &TPrintSession::anotada, this,
        [this, table, id = documento.idDocCtrlUsr] { ContarImpressao(table, id); });
    connect(sessao, &TPrintSession::concluida, this, [this] {
        if (FFechando)
            return;
        const QList<TImpressaoPendente> pendentes = FJournal->Entradas();
        SetStatus(TPrintJournal::TextoPendentes(pendentes));
        FAvisos->RecusasVistas(pendentes);
        MostrarAvisoDiario();
    });
    connect(sessao, &TPrintSession::cancelada, sessao, [sessao](TPrintSession::Etapa etapa) {
        if (etapa == TPrintSession::Etapa::Download)
            sessao->Encerrar();
    });
    connect(sessao, &TPrintSession::encerrada, this, &TfrmGEDPrinterPrincipal::SessaoEncerrada);
    if (!sessao->Baixar())
        sessao->Encerrar();
}

void TfrmGEDPrinterPrincipal::SessaoEncerrada()
{
    TPrintSession* sessao = std::exchange(FSessao, nullptr);
    if (sessao)
        sessao->deleteLater();
    AtualizarAcoes();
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
    const QString aviso = FJournal->RetirarMensagem();
    // Over the window in front: a modal print window would hide a box parented here.
    QWidget* frente = QApplication::activeModalWidget();
    if (!aviso.isEmpty())
        TDialogs::ShowMessage(frente ? frente : this, aviso);
}
