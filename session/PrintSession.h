#pragma once

#include "CupsJob.h"
#include "DocumentoPendente.h"
#include "Impressao.h"
#include "JobStatus.h"
#include "PrintHistory.h"
#include "PrintStamp.h"
#include "QueueState.h"
#include "ServiceCall.h"
#include "ServiceGED.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QPrinter;
class TPdfDocument;
class TPrintFollowUp;
class TPrintJournal;
struct PrintChoices;

// The workstation's stamp for a print of the document, numbered numero (the record's count once
// this print is counted), from the configuration's templates and the signed-in user.
TPrintStamp CarimboDaImpressao(const TDocumentoPendente& documento, const TImpressao& impressao, int numero);
// The history's line for the print.
TImpressaoHistorico LinhaDoHistorico(const TDocumentoPendente& documento, const TImpressao& impressao,
    const TPrintStamp& carimbo, bool confirmada);

// One print of an opening as it went, from its write-down on; what the print window lists.
struct TImpressaoDaAbertura {
    TImpressao impressao; // as written down; its job (trabalho) once handed over
    bool entregue = false; // the hand-over has ended; erroEntrega empty when it went
    QString erroEntrega;
    bool acompanhada = false; // its job is followed to its end
    std::optional<JobOutcome> desfecho; // how its job ended, once the follow-up heard it
    QString motivo; // why it ended so; empty for a job that simply completed
    std::optional<TRegistroImpressao> registro; // the service's answer; none without a journal
};

// How one print reaches its printer, all run on the call's worker: preparar gets the stamp
// before anything is counted (and throws VexloError to refuse the print) and answers the pages
// stamped without their annotations (TImpressao::paginasSemAnotacoes), entregar hands the job
// over after it was written down and answers its CUPS job (0 elsewhere). Empty ones do nothing.
struct TEntregaImpressao {
    std::function<int(const TPrintStamp&)> preparar;
    // The queue's state, read after the stamp and before the write-down: refused, nothing counts.
    std::function<TQueueVerdict()> fila;
    std::function<int(const JobProgress&)> entregar;
};

// One opening of a pending document, from its download to the history lines of its prints,
// without a window: the windows start its stages and show its signals.
//   1. download       Baixar()
//   2. open           Abrir()
//   3. the stamp      Imprimir(): numbered as the record's count + this opening's prints + 1;
//                     then the queue's state (TEntregaImpressao::fila)
//   4. write down     the journal, before the job: from here on the print counts
//   5. hand over      entregue() says how it went (a follower of the job starts there)
//   6. register       the service counts it; a busy sending lock leaves it in the journal
//   7. history        concluida(): the print is over
// Until it is written down a print can be left (Cancelar): nothing counted, nothing printed.
// After that it goes on to its end. The slow stages run through the call given, whose busy
// state the windows' actions follow.
// Its state is one value, the stage (EtapaAtual), from which Ocupada() and Anotada() follow,
// and the opening's prints as far as each went (ImpressoesDaAbertura), which outlive their
// stages: a job's end comes later. The windows bind to its properties and keep no copy.
// Change signals are named <property>Mudou. GUI thread only.
class TPrintSession : public QObject {
    Q_OBJECT

public:
    // Livre: nothing of it runs, a print may start. Encerrando: closed while a call of it is
    // out, which ends first (a print written down goes on to its end without saying its later
    // stages). Encerrada: over, the document's bytes released.
    enum class Etapa {
        Livre,
        Download,
        Abertura,
        Carimbo,
        Anotacao,
        Entrega,
        Registro,
        Historico,
        Encerrando,
        Encerrada
    };
    Q_ENUM(Etapa)
    Q_PROPERTY(Etapa etapa READ EtapaAtual NOTIFY etapaMudou)
    Q_PROPERTY(bool ocupada READ Ocupada NOTIFY ocupadaMudou)
    Q_PROPERTY(int impressoes READ Impressoes NOTIFY impressoesMudou)
    Q_PROPERTY(int qtdeImpressa READ QtdeImpressa NOTIFY qtdeImpressaMudou)

    using Carimbo = std::function<TPrintStamp(const TImpressao&, int numero)>;

    // Without a journal or a history the prints are neither written down, registered nor kept:
    // a print window opened on its own.
    TPrintSession(TDocumentoPendente documento, TServiceCall& chamada, TPrintJournal* journal,
        TPrintHistory* historico, QObject* parent = nullptr);
    ~TPrintSession() override;

    const TDocumentoPendente& Documento() const { return FDocumento; }
    // Prints counted in this opening.
    int Impressoes() const { return FImpressoes; }
    // The record's count with this opening's prints.
    int QtdeImpressa() const { return FDocumento.cota.impressas + FImpressoes; }
    bool CotaDisponivel() const;
    QIODevice* Stream() const { return FStream.get(); }
    Etapa EtapaAtual() const { return FEtapa; }
    // A print is under way (from its stamp to its history line), or the opening waits for its
    // last call to end before it closes.
    bool Ocupada() const;
    // The print under way is written down: it can no longer be left.
    bool Anotada() const;
    // A print may start now: nothing of the opening runs, no call is out and quota is left.
    bool PodeImprimir() const;
    TServiceCall& Chamada() const { return FChamada; }

    void setCarimbo(Carimbo carimbo) { FCarimbo = std::move(carimbo); }
    // The program's follow-up of jobs: each job this opening hands over is followed there, and
    // its ending is told here too (impressoesDaAberturaMudou). Held weakly; without one the
    // jobs are not followed and their lines never hear their end.
    void setAcompanhamento(TPrintFollowUp* acompanhamento);

    // The pages of the document opened for printing; 0 before it is open.
    int Paginas() const { return FPaginas; }
    // This opening's prints, oldest first, each from its write-down on, as far as they went.
    const QList<TImpressaoDaAbertura>& ImpressoesDaAbertura() const { return FLinhas; }

    // 1. Downloads the document's file: baixado(), or cancelada()/falhou().
    bool Baixar();
    // A document the caller already has, in place of the download.
    void setStream(std::unique_ptr<QIODevice> stream) { FStream = std::move(stream); }
    // 2. Opens the document of stream (the download's, or the caller's, which stays theirs) for
    // printing; falhou() and false when it cannot be opened, false without a stream.
    bool Abrir(QIODevice* stream);
    // 3 to 7 on the printer, with the choices made in its dialog. False, with nothing started,
    // while a print or a call is under way, with nothing open or no quota left.
    bool Imprimir(QPrinter& printer, const PrintChoices& escolha);
    // The same for a print that reaches its printer another way.
    bool Imprimir(const TImpressao& impressao, TEntregaImpressao entrega);
    // Leaves the download, or the print before it is written down. False once written down.
    bool Cancelar();
    // The opening is over: encerrada() comes once nothing of it runs.
    void Encerrar();

signals:
    void etapaMudou(TPrintSession::Etapa etapa);
    void ocupadaMudou(bool ocupada);
    void impressoesMudou(int impressoes);
    void qtdeImpressaMudou(int qtdeImpressa);
    // A print of the opening was written down (a new last one) or went a stage further.
    void impressoesDaAberturaMudou(int indice);
    // The bytes of the download or of the hand-over, at most every tenth of a second but the last.
    void progresso(TPrintSession::Etapa etapa, qint64 feito, qint64 total);
    void baixado();
    // The queue warns (toner or paper low) and the print goes on.
    void aviso(const QString& texto);
    void anotada(const TImpressao& impressao);
    // The hand-over ended (impressao.trabalho is its job); erro empty when it was handed over.
    void entregue(const TImpressao& impressao, int jobId, const QString& erro);
    void registrada(const TImpressao& impressao, TRegistroImpressao registro);
    void concluida(const TImpressao& impressao, bool confirmada);
    // Left before anything was counted.
    void cancelada(TPrintSession::Etapa etapa);
    void falhou(TPrintSession::Etapa etapa, const QString& motivo);
    void encerrada();

private:
    void anotar();
    void entregar();
    // The hand-over's end on the print's line; its job followed from here.
    void entregueLinha(int jobId, const QString& erro);
    void registrar();
    void historico(bool confirmada);
    // Closes once nothing of the opening runs.
    void terminar();
    void setEtapa(Etapa etapa);
    // The line of the print with this id, changed by mudar, then said.
    void mudarLinha(const QString& id, const std::function<void(TImpressaoDaAbertura&)>& mudar);
    // Told from a worker; emitted here.
    std::function<void(qint64, qint64)> progressoDe(Etapa etapa);

    TDocumentoPendente FDocumento;
    TServiceCall& FChamada;
    TPrintJournal* FJournal;
    TPrintHistory* FHistorico;
    Carimbo FCarimbo;
    QPointer<TPrintFollowUp> FAcompanhamento;
    QList<TImpressaoDaAbertura> FLinhas;
    std::unique_ptr<QIODevice> FStream;
    // Shared with the workers that use them, so that neither outlives the other.
    std::shared_ptr<TPdfDocument> FPdf;
    // Read once at the opening: the document is the print's worker's while it prints.
    int FPaginas = 0;
    int FImpressoes = 0;
    Etapa FEtapa = Etapa::Livre;

    // The print under way.
    TImpressao FImpressao;
    TPrintStamp FCarimboAtual;
    TEntregaImpressao FEntrega;
    QString FErroEntrega;
};
