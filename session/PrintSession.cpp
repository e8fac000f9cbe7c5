/*
 * Takes one document through its opening: download, parsing, any number of prints one after the
 * other, and closing. A print goes from stamp and queue check to write-down, hand-over,
 * registration and history, each step starting the next from its end. Slow steps run on a worker
 * through the one shared call, and their end handlers move FEtapa, which decides what may start,
 * be cancelled or close. Before the write-down a print can be dropped without a trace; after it,
 * it runs to the history even while the session closes.
 */
#include "PrintSession.h"

#include "AppConfig.h"
#include "GV.h"
#include "Log.h"
#include "PdfDocument.h"
#include "PdfDocumentPrinter.h"
#include "PdfEngineModule.h"
#include "PrintChoices.h"
#include "PrintFollowUp.h"
#include "PrintJournal.h"
#include "QueueState.h"
#include "StampTemplate.h"
#include "StampText.h"
#include "UrlEncoding.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QSysInfo>
#include <QThread>
#include <mutex>

namespace {

// What the download's worker gives back.
struct Baixado {
    std::unique_ptr<QIODevice> stream;
};

// What the check before the write-down gives back: a refusal, or a warning that does not block.
struct Verificada {
    // A text here stops the print before it counts, so a refusal needs a message to have an
    // effect.
    QString recusa;
    QString aviso;
    int paginasSemAnotacoes = 0;
};

// What the hand-over's worker gives back.
struct Entregue {
    int jobId = 0;
    QString erro;
};

} // namespace

TPrintStamp CarimboDaImpressao(const TDocumentoPendente& documento, const TImpressao& impressao, int numero)
{
    const AppConfig& config = appConfig();
    TPrintStamp carimbo;
    carimbo.watermark = config.watermark;
    // With neither stamp nor QR text configured, only the watermark is passed on and no fields are
    // gathered.
    if (config.stamp.isEmpty() && config.qr.isEmpty())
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
    // The sheet shows local time, while the history row keeps feitaEm as it is. The id below is
    // the same in both, which ties a sheet to its row.
    campos.data = impressao.feitaEm.toLocalTime();
    campos.id = impressao.id;
    carimbo.line = ExpandStamp(config.stamp, campos);
    if (!config.qr.isEmpty())
        carimbo.qr = expandStampAddress(config.qr, campos);
    return carimbo;
}

// Called after the hand-over, so that impressao already carries the job number and the count of
// pages without annotations. The stamp is the one used for the print, not a newly expanded one.
TImpressaoHistorico LinhaDoHistorico(const TDocumentoPendente& documento, const TImpressao& impressao,
    const TPrintStamp& carimbo, bool confirmada)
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
    // As printed: a character the stamp's font lacks shows as U+FFFD here too.
    linha.carimbo = StampPrintableText(carimbo.line);
    linha.qr = carimbo.qr;
    linha.confirmada = confirmada;
    linha.trabalho = impressao.trabalho;
    linha.paginasSemAnotacoes = impressao.paginasSemAnotacoes;
    return linha;
}

// The journal and the history may be null: their steps are then skipped, and the prints still
// count in this session. The default stamp maker reads FDocumento when a print starts.
TPrintSession::TPrintSession(TDocumentoPendente documento, TServiceCall& chamada, TPrintJournal* journal,
    TPrintHistory* historico, QObject* parent)
    : QObject(parent)
    , FDocumento(std::move(documento))
    , FChamada(chamada)
    , FJournal(journal)
    , FHistorico(historico)
    , FCarimbo([this](const TImpressao& impressao, int numero) {
        return CarimboDaImpressao(FDocumento, impressao, numero);
    })
{
}

TPrintSession::~TPrintSession() = default;

void TPrintSession::setAcompanhamento(TPrintFollowUp* acompanhamento)
{
    // Also needed when the same object is set again: a second connection would change the row and
    // signal it twice for one ended job.
    if (FAcompanhamento)
        disconnect(FAcompanhamento, nullptr, this, nullptr);
    FAcompanhamento = acompanhamento;
    if (!acompanhamento)
        return;
    // A job may end after later prints were made, so its row is found by id and not taken as the
    // last one.
    connect(acompanhamento, &TPrintFollowUp::ended, this,
        [this](const QString& id, JobOutcome desfecho, const QString& motivo) {
            mudarLinha(id, [&](TImpressaoDaAbertura& linha) {
                linha.desfecho = desfecho;
                linha.motivo = motivo;
            });
        });
}

void TPrintSession::mudarLinha(const QString& id, const std::function<void(TImpressaoDaAbertura&)>& mudar)
{
    // Searched from the newest, the row a running print changes. An id that is not among this
    // opening's rows changes nothing and gives no signal.
    for (qsizetype i = FLinhas.size() - 1; i >= 0; --i) {
        if (FLinhas[i].impressao.id == id) {
            mudar(FLinhas[i]);
            emit impressoesDaAberturaMudou(int(i));
            return;
        }
    }
}

bool TPrintSession::CotaDisponivel() const
{
    return TCotaImpressao { QtdeImpressa(), FDocumento.cota.permitidas }.disponivel();
}

bool TPrintSession::Ocupada() const
{
    // Download and Abertura do not count as busy, but Encerrando does, until the session reaches
    // Encerrada.
    switch (FEtapa) {
    case Etapa::Carimbo:
    case Etapa::Anotacao:
    case Etapa::Entrega:
    case Etapa::Registro:
    case Etapa::Historico:
    case Etapa::Encerrando:
        return true;
    default:
        return false;
    }
}

bool TPrintSession::Anotada() const
{
    // Relies on the order of the enum: a stage put between Anotacao and Historico would count as
    // written down too. While closing this is false, even if a written-down print is still going
    // on.
    return FEtapa >= Etapa::Anotacao && FEtapa <= Etapa::Historico;
}

bool TPrintSession::PodeImprimir() const
{
    // The call is checked as well as the stage, because it is handed in from outside and can run
    // only one thing for this session at a time.
    return FEtapa == Etapa::Livre && !FChamada.running() && CotaDisponivel();
}

void TPrintSession::setEtapa(Etapa etapa)
{
    // Closing, a print written down goes on to its end without saying its stages: the
    // windows are gone, and the stage must keep saying that the opening closes.
    if (FEtapa == etapa || (FEtapa == Etapa::Encerrando && etapa != Etapa::Encerrada)
        || FEtapa == Etapa::Encerrada)
        return;
    // Taken before the change, so that ocupadaMudou comes only when the answer flips. Carimbo to
    // Anotacao stays busy and gives etapaMudou alone.
    const bool ocupada = Ocupada();
    FEtapa = etapa;
    emit etapaMudou(etapa);
    if (Ocupada() != ocupada)
        emit ocupadaMudou(!ocupada);
}

std::function<void(qint64, qint64)> TPrintSession::progressoDe(Etapa etapa)
{
    // Shared, because copies of the returned function must keep to one common pace.
    auto desde = std::make_shared<QElapsedTimer>();
    const QPointer<TPrintSession> self(this);
    // Posted through the call, which outlives its worker; the session is looked at only here.
    TServiceCall* chamada = &FChamada;
    return [self, chamada, etapa, desde](qint64 feito, qint64 total) {
        // Passes at most one report per 100 ms, so that the event queue is not flooded. Reports at
        // 0, 40 and 120 ms give the first and the third; the first passes because the timer is not
        // yet started. The final one, feito equal to total, is never dropped, so a progress bar
        // reaches its end.
        if (feito != total && desde->isValid() && desde->elapsed() < 100)
            return;
        desde->start();
        QMetaObject::invokeMethod(
            chamada,
            [self, etapa, feito, total] {
                if (self)
                    emit self->progresso(etapa, feito, total);
            },
            Qt::QueuedConnection);
    };
}

bool TPrintSession::Baixar()
{
    if (FEtapa != Etapa::Livre || FChamada.running())
        return false;
    setEtapa(Etapa::Download);
    // The session's own thread, read here because the worker must not touch the session.
    QThread* gui = thread();
    const QString arquivo = FDocumento.arquivo;
    const TransferProgress progresso = progressoDe(Etapa::Download);
    const bool started = FChamada.start<Baixado>(TServiceCall::Kind::Cancelable, QString(),
        std::function<Baixado()>([arquivo, progresso, gui] {
            std::unique_ptr<QIODevice> stream = TServiceGED::GetArquivoFromFileName(arquivo, progresso);
            if (stream)
                stream->moveToThread(gui);
            return Baixado { std::move(stream) };
        }),
        this, [this](const TServiceCall::Result& result, std::optional<Baixado>& feito) {
            // Free before the signals, so that a slot of baixado can call Abrir at once, which
            // accepts only Livre. When closing, this is ignored and terminar below ends the
            // session.
            setEtapa(Etapa::Livre);
            if (result.outcome == TServiceCall::Outcome::Failed)
                emit falhou(Etapa::Download, result.error);
            else if (!result.completed())
                emit cancelada(Etapa::Download);
            else {
                // A download that gave nothing opens nothing; the window says so.
                FStream = std::move(feito->stream);
                emit baixado();
            }
            terminar();
        });
    if (!started) {
        // Here false comes with a falhou signal; the refusal at the top of the method gives false
        // alone.
        setEtapa(Etapa::Livre);
        emit falhou(
            Etapa::Download, QCoreApplication::translate("TPrintSession", "The download could not start."));
    }
    return started;
}

bool TPrintSession::Abrir(QIODevice* stream)
{
    if (FEtapa != Etapa::Livre)
        return false;
    setEtapa(Etapa::Abertura);
    // The earlier document goes first, so that after a failed opening Imprimir finds no document
    // and refuses, instead of printing the previous one.
    FPdf.reset();
    FPaginas = 0;
    if (!stream) {
        setEtapa(Etapa::Livre);
        return false;
    }
    // From its start, and left where it was for the viewer, which opens the same bytes.
    const qint64 antes = stream->pos();
    try {
        InitPDFium();
        stream->seek(0);
        FPdf = std::shared_ptr<TPdfDocument>(TPdfDocument::fromStream(*stream));
        FPaginas = FPdf->pageCount();
    } catch (const VexloError& e) {
        stream->seek(antes);
        setEtapa(Etapa::Livre);
        emit falhou(Etapa::Abertura, e.message());
        return false;
    }
    stream->seek(antes);
    setEtapa(Etapa::Livre);
    return true;
}

bool TPrintSession::Imprimir(QPrinter& printer, const PrintChoices& escolha)
{
    if (!FPdf)
        return false;
    // One object serves both the preparing and the hand-over, so what PrepareStamp sets up is
    // there when Print runs.
    auto impressora = std::make_shared<TPdfDocumentPrinter>(FPdf.get(), printer);
    TImpressao impressao = TImpressao::Nova();
    // A print to a file is recorded under the file's path, even when a printer is chosen as well.
    impressao.impressora = escolha.outputFile.isEmpty() ? escolha.printer : escolha.outputFile;
    impressao.paginas
        = escolha.pages.isEmpty() ? QString() : escolha.pagesWithin(FPdf->pageCount()).toString();
    impressao.copias = escolha.copies;
    // The printer object has only a plain pointer to the document. The functions below hold this
    // share, so the document stays alive on the worker even if Abrir or terminar resets FPdf
    // meanwhile.
    const std::shared_ptr<TPdfDocument> pdf = FPdf;
    TEntregaImpressao entrega;
    // A CUPS queue that is stopped or takes no jobs refuses the print before it counts; a file
    // has no queue to ask.
    if (escolha.outputFile.isEmpty())
        entrega.fila = [fila = escolha.printer] { return JudgeQueue(fila, ReadQueueState(fila)); };
    entrega.preparar = [impressora, pdf](const TPrintStamp& carimbo) {
        if (!carimbo.isEmpty())
            impressora->PrepareStamp(carimbo);
        // Asked without a stamp too, since the number goes into the print's record either way.
        return impressora->Stamped().annotationsLeftOut;
    };
    entrega.entregar = [impressora, pdf, escolha](const JobProgress& progresso) {
        // Order matters: the progress has to be set before Print, and the job id is known only
        // after it.
        impressora->SetProgress(progresso);
        impressora->Print(escolha);
        return impressora->JobId();
    };
    return Imprimir(impressao, std::move(entrega));
}

bool TPrintSession::Imprimir(const TImpressao& impressao, TEntregaImpressao entrega)
{
    // False without a signal means that nothing was started. True means only that the print was
    // taken up: a stamp that fails below also returns true and is reported by falhou.
    if (!PodeImprimir())
        return false;
    FImpressao = impressao;
    FEntrega = std::move(entrega);
    // An error left from the previous print would make historico report this one as failed.
    FErroEntrega.clear();

    // 3. The stamp, numbered as the record's count will be once this print is counted.
    setEtapa(Etapa::Carimbo);
    try {
        // With a count of 2 the sheet is numbered 3; the count itself rises only in anotar.
        FCarimboAtual = FCarimbo ? FCarimbo(FImpressao, QtdeImpressa() + 1) : TPrintStamp();
    } catch (const VexloError& e) {
        setEtapa(Etapa::Livre);
        emit falhou(Etapa::Carimbo, e.message());
        terminar();
        return true;
    }
    // Copies for the worker, so that it reads no member of the session.
    const auto preparar = FEntrega.preparar;
    const auto fila = FEntrega.fila;
    const TPrintStamp carimbo = FCarimboAtual;
    const bool started = FChamada.start<Verificada>(TServiceCall::Kind::Cancelable, QString(),
        std::function<Verificada()>([preparar, fila, carimbo] {
            Verificada feita;
            if (preparar)
                feita.paginasSemAnotacoes = preparar(carimbo);
            // The queue is asked last, after the stamping that can take long, so its answer is
            // close to the hand-over. Any verdict but Refused only warns, and an empty message
            // says nothing.
            if (fila) {
                const TQueueVerdict estado = fila();
                (estado.kind == TQueueVerdict::Refused ? feita.recusa : feita.aviso) = estado.message;
            }
            return feita;
        }),
        this, [this](const TServiceCall::Result& result, std::optional<Verificada>& feita) {
            // The first three endings leave the print uncounted and unwritten: no journal entry,
            // no row, no history.
            if (result.outcome == TServiceCall::Outcome::Failed) {
                setEtapa(Etapa::Livre);
                emit falhou(Etapa::Carimbo, result.error);
            } else if (!result.completed()) {
                setEtapa(Etapa::Livre);
                emit cancelada(Etapa::Carimbo);
            } else if (!feita->recusa.isEmpty()) {
                setEtapa(Etapa::Livre);
                emit falhou(Etapa::Carimbo, feita->recusa);
            } else {
                if (!feita->aviso.isEmpty())
                    emit aviso(feita->aviso);
                FImpressao.paginasSemAnotacoes = feita->paginasSemAnotacoes;
                anotar();
                // Returns past terminar, because the print is now under way. When closing,
                // terminar would announce the end in the middle of it; historico calls it once the
                // print is done.
                return;
            }
            terminar();
        });
    if (!started) {
        setEtapa(Etapa::Livre);
        emit falhou(
            Etapa::Carimbo, QCoreApplication::translate("TPrintSession", "The print could not start."));
    }
    return started;
}

// 4. From here on the print counts, whatever the printer does with it: it is written down
// where no crash can lose it.
void TPrintSession::anotar()
{
    setEtapa(Etapa::Anotacao);
    // Written before entregar starts the job, with the count as it is before FImpressoes rises.
    // Turning the two around would let a crash lose a print that is already on paper.
    if (FJournal)
        FJournal->Anotar(FDocumento.idDocCtrlUsr, QtdeImpressa(), FImpressao);
    ++FImpressoes;
    TImpressaoDaAbertura linha;
    linha.impressao = FImpressao;
    // The row has to exist before entregar, whose results are put into it by id.
    FLinhas.append(linha);
    emit impressoesMudou(FImpressoes);
    emit qtdeImpressaMudou(QtdeImpressa());
    emit impressoesDaAberturaMudou(int(FLinhas.size() - 1));
    emit anotada(FImpressao);
    entregar();
}

// 5. Counted whatever the printer gave: part of the job may have reached the printer. Once
// handed over, the job is not cancelled from here.
void TPrintSession::entregar()
{
    setEtapa(Etapa::Entrega);
    // Copied for the worker, like the progress function, which reaches the session only through
    // the event loop.
    const auto entrega = FEntrega.entregar;
    const JobProgress progresso = progressoDe(Etapa::Entrega);
    const bool started = FChamada.start<Entregue>(TServiceCall::Kind::Background, QString(),
        std::function<Entregue()>([entrega, progresso] {
            Entregue feito;
            // Without a hand-over function the print ends with job 0 and no error, and is
            // registered all the same.
            if (!entrega)
                return feito;
            // Errors become text instead of a failed call, so that a print already counted goes on
            // to its registration and history.
            try {
                feito.jobId = entrega(progresso);
            } catch (const VexloError& e) {
                feito.erro = e.message();
            } catch (const std::exception& e) {
                feito.erro = QString::fromLocal8Bit(e.what());
            }
            return feito;
        }),
        this, [this](const TServiceCall::Result& result, std::optional<Entregue>& feito) {
            // An abandoned call may bring no value; it then reads as job 0 without an error.
            const Entregue fim = feito.value_or(Entregue {});
            FErroEntrega = fim.erro;
            // Set before the signal and the history, which both take the job number from
            // FImpressao.
            FImpressao.trabalho = fim.jobId;
            entregueLinha(fim.jobId, fim.erro);
            emit entregue(FImpressao, fim.jobId, fim.erro);
            if (result.outcome == TServiceCall::Outcome::Abandoned) {
                // Closing: the journal keeps the print for the next sign-in.
                historico(false);
                return;
            }
            registrar();
        });
    if (!started) {
        // The print is already written down, so it is registered even though its job never
        // started.
        FErroEntrega = QCoreApplication::translate("TPrintSession", "The print could not be handed over.");
        entregueLinha(0, FErroEntrega);
        emit entregue(FImpressao, 0, FErroEntrega);
        registrar();
    }
}

// Its job is followed to its end from here, by the program's follow-up when there is one.
void TPrintSession::entregueLinha(int jobId, const QString& erro)
{
    // Only a real job can be followed: job 0 or a failed hand-over leaves the row without an
    // outcome to wait for.
    const bool acompanhada = FAcompanhamento && jobId > 0 && erro.isEmpty();
    mudarLinha(FImpressao.id, [&](TImpressaoDaAbertura& linha) {
        linha.impressao.trabalho = jobId;
        linha.entregue = true;
        linha.erroEntrega = erro;
        linha.acompanhada = acompanhada;
    });
    // Started after the row is filled in, so that an end reported at once finds the row complete.
    if (acompanhada)
        FAcompanhamento->Follow(FImpressao.id, FImpressao.impressora, jobId);
}

// 6. A print whose registration fails, or whose sending lock is busy, waits in the journal.
void TPrintSession::registrar()
{
    // Nothing to register with: the row keeps its registro as it was, registrada is not given, and
    // the history says unconfirmed.
    if (!FJournal) {
        historico(false);
        return;
    }
    setEtapa(Etapa::Registro);
    // The worker gets the journal and the id, not the session. The journal allows one thread at a
    // time, and the session does not touch it again until this call has ended.
    TPrintJournal* journal = FJournal;
    const QString id = FImpressao.id;
    const bool started = FChamada.start<TRegistroImpressao>(TServiceCall::Kind::Background, QString(),
        std::function<TRegistroImpressao()>([journal, id] { return journal->Registrar(id); }), this,
        [this](const TServiceCall::Result&, std::optional<TRegistroImpressao>& registro) {
            // A call that ended without a value counts as not sent, so the print is never taken
            // for confirmed by mistake.
            const TRegistroImpressao fim = registro.value_or(TRegistroImpressao::NaoEnviada);
            mudarLinha(FImpressao.id, [fim](TImpressaoDaAbertura& linha) { linha.registro = fim; });
            emit registrada(FImpressao, fim);
            historico(fim == TRegistroImpressao::Registrada);
        });
    if (!started) {
        // The same result as a call without a value, so that listeners get registrada here too.
        mudarLinha(FImpressao.id,
            [](TImpressaoDaAbertura& linha) { linha.registro = TRegistroImpressao::NaoEnviada; });
        emit registrada(FImpressao, TRegistroImpressao::NaoEnviada);
        historico(false);
    }
}

// 7. The history keeps every print, so that the id on a sheet finds it.
void TPrintSession::historico(bool confirmada)
{
    setEtapa(Etapa::Historico);
    if (FHistorico) {
        // A history that cannot be written is only logged: the sheet may be out already, and the
        // print must still come to its end.
        const QString erro
            = FHistorico->Append(LinhaDoHistorico(FDocumento, FImpressao, FCarimboAtual, confirmada));
        if (!erro.isEmpty())
            qCWarning(lcJournal).noquote() << "print history:" << erro;
    }
    // Free before the signals, so that listeners of concluida see a session that can print again.
    // Emptying FEntrega gives up the session's hold on the printer object and its share of the
    // document.
    setEtapa(Etapa::Livre);
    FEntrega = {};
    emit concluida(FImpressao, confirmada);
    // A failed hand-over gives both signals: concluida, because the print counts, then falhou with
    // the reason.
    if (!FErroEntrega.isEmpty())
        emit falhou(Etapa::Entrega, FErroEntrega);
    terminar();
}

bool TPrintSession::Cancelar()
{
    // False means that a print is written down and cannot be taken back. True means that a cancel
    // was asked for, or that there was nothing to cancel.
    switch (FEtapa) {
    case Etapa::Anotacao:
    case Etapa::Entrega:
    case Etapa::Registro:
    case Etapa::Historico:
        return false;
    case Etapa::Download:
    case Etapa::Carimbo:
        FChamada.cancel();
        return true;
    case Etapa::Encerrando:
        // What could be left is being left; a print written down goes on (false).
        return FChamada.cancel();
    default:
        return true;
    }
}

void TPrintSession::Encerrar()
{
    switch (FEtapa) {
    case Etapa::Encerrando:
    case Etapa::Encerrada:
        return;
    case Etapa::Download:
    case Etapa::Carimbo:
        // Before it is written down a print is left; its call's end closes the opening.
        FChamada.cancel();
        break;
    default:
        // After, it goes on to its end.
        break;
    }
    // Opening runs no call: nothing to wait for.
    const bool livre = FEtapa == Etapa::Livre || FEtapa == Etapa::Abertura;
    setEtapa(Etapa::Encerrando);
    if (livre)
        terminar();
}

void TPrintSession::terminar()
{
    // Called at the end of each download and print, and does nothing unless Encerrar was called
    // before.
    if (FEtapa != Etapa::Encerrando)
        return;
    // The one change setEtapa accepts while closing, and the last: from Encerrada no stage
    // follows, so no later download or print can start.
    setEtapa(Etapa::Encerrada);
    // The document's bytes go with the opening.
    FPdf.reset();
    FPaginas = 0;
    FStream.reset();
    // Given last, when document and stream are already released; a listener must not expect
    // either.
    emit encerrada();
}
