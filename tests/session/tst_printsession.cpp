/*
 * Runs print sessions against a real document service and real CUPS queues, with a RawHttpPeer
 * between client and service that plays the steps queued on it. A step has to be queued before the
 * request it is meant for. Every test starts with a new folder for the journal and the history and
 * with a new peer, while the service process and its counts last for the whole run. A session goes
 * from download to opening to printing, and the tests then compare four records of the same print:
 * the session's count, the service's count, the journal and the history.
 */
#include "AppConfig.h"
#include "DocService.h"
#include "DocumentoPendente.h"
#include "FDMemTable.h"
#include "FileLock.h"
#include "GV.h"
#include "PdfEngineModule.h"
#include "PrintChoices.h"
#include "PrintJournal.h"
#include "PrintRecords.h"
#include "PrintSession.h"
#include "QueueState.h"
#include "RawHttpPeer.h"
#include "ServiceGED.h"
#include "SignInToken.h"
#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

// One print's life without a window: each stage's outcomes, what each leaves counted, written
// down, printed and kept in the history.
class TestPrintSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function and before each data row, so no row sees
    // another's journal, history or queued steps.
    void init();
    void stages_data();
    void stages();
    void numberOfSecondPrint();
    void leftBeforeWrittenDown();

private:
    // Gives an empty document when the id is not among the pending ones, so a caller that depends
    // on it should compare idDocCtrlUsr.
    TDocumentoPendente documento(int idDocCtrlUsr);
    // Runs the session's download and opening to their end; false when nothing was opened.
    bool baixarEAbrir(TPrintSession& sessao);
    // Gives -1 when the service's count could not be had. The count carries over from row to row,
    // so tests compare it with a reading taken before the print.
    int serviceCount(int idDocCtrlUsr)
    {
        return TServiceGED::GetQtdeImpressao(1, 1, idDocCtrlUsr).value_or(-1);
    }
    QList<QJsonObject> historyLines() const
    {
        return ReadHistory(m_folder->filePath(QStringLiteral("VexloGED.history")), 0).linhas;
    }

    // Started once in initTestCase() and shared by all tests, unlike the peer and the folder,
    // which init() replaces.
    DocServiceProcess m_service;
    QString m_token;
    std::unique_ptr<RawHttpPeer> m_peer;
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {

const QString kQueue = QStringLiteral("VexloPDF");
// A queue of this test's own that takes no jobs, as one an administrator closed.
const QString kRecusa = QStringLiteral("VexloRecusa");

// Passes the request on to the service set as upstream.
RawHttpPeer::Step forward()
{
    return { {}, true };
}

// Leaves the request without an answer, which keeps a download open long enough to be cancelled.
RawHttpPeer::Step silent()
{
    return { {}, false, false, true };
}

} // namespace

void TestPrintSession::initTestCase()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    // After -p, the -E option enables the queue and makes it accept jobs, so cupsreject has to
    // come second or the queue would take the print.
    QCOMPARE(QProcess::execute(QStringLiteral("lpadmin"),
                 { QStringLiteral("-p"), kRecusa, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                     QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd") }),
        0);
    QCOMPARE(QProcess::execute(QStringLiteral("cupsreject"), { kRecusa }), 0);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_token = signInToken(m_service, QString::fromLatin1(DocServiceProcess::kAna));
    QVERIFY(!m_token.isEmpty());
}

void TestPrintSession::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    useTestProgramFolder(m_folder->path());
    // The stamp's module beside the program, as installed.
    QVERIFY(QFile::link(QStringLiteral(VEXLO_PROGRAM_DIR "/libvexloged-stamp.so"),
        m_folder->filePath(QStringLiteral("libvexloged-stamp.so"))));
    m_peer = std::make_unique<RawHttpPeer>();
    m_peer->setUpstream(m_service.port());
    // From here on the client talks to the peer instead of the service, so a test can decide what
    // each request meets.
    gv().setBaseURL(m_peer->baseUrl());
    gv().setTokenCompany(m_service.companyToken());
    gv().setTokenAuth(m_token);
    gv().User().setID_Empresa(1);
    gv().User().setId(1);
}

TDocumentoPendente TestPrintSession::documento(int idDocCtrlUsr)
{
    // The listing goes straight to the service, so it uses up no step queued on the peer. The
    // peer's address is put back before the first return, or the rest of the test would bypass it.
    gv().setBaseURL(m_service.baseUrl());
    const std::unique_ptr<TFDMemTable> table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    gv().setBaseURL(m_peer->baseUrl());
    if (!table)
        return {};
    for (int row = 0; row < table->RecordCount(); ++row) {
        const auto found = DocumentoPendente(*table, row);
        if (found && found->idDocCtrlUsr == idDocCtrlUsr)
            return *found;
    }
    return {};
}

bool TestPrintSession::baixarEAbrir(TPrintSession& sessao)
{
    // The spies exist before Baixar() is called, so an end signalled at once is not missed. The
    // wait stops at whichever of the three ends comes first, and only a finished download goes on
    // to Abrir().
    QSignalSpy baixado(&sessao, &TPrintSession::baixado);
    QSignalSpy cancelada(&sessao, &TPrintSession::cancelada);
    QSignalSpy falhou(&sessao, &TPrintSession::falhou);
    if (!sessao.Baixar())
        return false;
    if (!QTest::qWaitFor([&] { return baixado.size() + cancelada.size() + falhou.size() > 0; }, 30000))
        return false;
    return !baixado.isEmpty() && sessao.Abrir(sessao.Stream());
}

void TestPrintSession::stages_data()
{
    QTest::addColumn<QString>("download"); // forward, 500, cancel
    QTest::addColumn<QString>("stamp"); // none, refused
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("registration"); // forward, 404, 401, silent, lock
    // Compared with both Impressoes() and the number of concluida signals.
    QTest::addColumn<int>("counted"); // by the session, and left in the service's count
    // A difference, not a total: it is added to the count read before the print.
    QTest::addColumn<int>("serviceCounted");
    QTest::addColumn<int>("journalled"); // left waiting in the journal
    QTest::addColumn<bool>("printed"); // a CUPS job was made
    QTest::addColumn<int>("history"); // lines
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("download failed") << "500"
                                     << "none" << kQueue << "forward" << 0 << 0 << 0 << false << 0 << false;
    QTest::newRow("download cancelled")
        << "cancel"
        << "none" << kQueue << "forward" << 0 << 0 << 0 << false << 0 << false;
    QTest::newRow("stamp refused") << "forward"
                                   << "refused" << kQueue << "forward" << 0 << 0 << 0 << false << 0 << false;
    // A queue that takes no jobs refuses the print before it is written down: nothing counts.
    QTest::newRow("queue refuses") << "forward"
                                   << "none" << kRecusa << "forward" << 0 << 0 << 0 << false << 0 << false;
    // The full success: the session counts 1, the service goes up by 1, nothing waits in the
    // journal, one job is made and one history line is confirmed.
    QTest::newRow("registered") << "forward"
                                << "none" << kQueue << "forward" << 1 << 1 << 0 << true << 1 << true;
    // The sheet comes out though its registration fails: the session counts 1 and the service 0,
    // and the entry waits in the journal with its history line unconfirmed. The 401 row expects
    // the same.
    QTest::newRow("registration 404") << "forward"
                                      << "none" << kQueue << "404" << 1 << 0 << 1 << true << 1 << false;
    QTest::newRow("registration 401") << "forward"
                                      << "none" << kQueue << "401" << 1 << 0 << 1 << true << 1 << false;
    // Counted by the service, unknown to the client: the next round finds it in the count.
    QTest::newRow("no answer") << "forward"
                               << "none" << kQueue << "silent" << 1 << 1 << 1 << true << 1 << false;
    // With the sending lock held elsewhere the registration cannot go out, so the service's count
    // stays as it was and the entry waits.
    QTest::newRow("sending lock busy") << "forward"
                                       << "none" << kQueue << "lock" << 1 << 0 << 1 << true << 1 << false;
}

// One body serves all rows. Rows whose download fails or is cancelled skip the printing block and
// go straight to the comparisons, which then expect zeros.
void TestPrintSession::stages()
{
    QFETCH(QString, download);
    QFETCH(QString, stamp);
    QFETCH(QString, queue);
    QFETCH(QString, registration);
    QFETCH(int, counted);
    QFETCH(int, serviceCounted);
    QFETCH(int, journalled);
    QFETCH(bool, printed);
    QFETCH(int, history);
    QFETCH(bool, confirmed);

    const TDocumentoPendente doc = documento(105);
    QCOMPARE(doc.idDocCtrlUsr, 105);
    const int before = serviceCount(105);
    TServiceCall chamada;
    TPrintJournal journal(m_folder->filePath(QStringLiteral("VexloGED.journal")));
    journal.setEsperaEnvioMs(200);
    TPrintHistory historico(m_folder->filePath(QStringLiteral("VexloGED.history")));
    // The session is given pointers to the journal and the history, so both are declared before it
    // and destroyed after it.
    TPrintSession sessao(doc, chamada, &journal, &historico);
    if (stamp == u"refused") {
        // An address longer than the page's code holds.
        sessao.setCarimbo([](const TImpressao&, int) {
            // The prefix has 20 characters and the filler 300, which makes an address of 320.
            return TPrintStamp { QStringLiteral("Cópia controlada"), {},
                QStringLiteral("https://ged.example/") + QString(300, u'x') };
        });
    }

    if (download == u"cancel") {
        m_peer->enqueue(silent());
        connect(&sessao, &TPrintSession::etapaMudou, this, [&](TPrintSession::Etapa etapa) {
            // The timer starts only once the download stage is announced, so Cancelar() meets a
            // request under way. With the session as its context, the timer cannot fire after the
            // session is gone.
            if (etapa == TPrintSession::Etapa::Download)
                QTimer::singleShot(100, &sessao, [&] { QVERIFY(sessao.Cancelar()); });
        });
    } else if (download == u"500")
        m_peer->enqueue(RawHttpPeer::reply(500, "falha"));
    else
        m_peer->enqueue(forward());

    // Stays 0 unless entregue reports a job, which is what the printed column checks.
    int jobId = 0;
    connect(&sessao, &TPrintSession::entregue, this, [&](const TImpressao& impressao, int job) {
        jobId = job;
        QCOMPARE(impressao.trabalho, job);
    });
    QSignalSpy concluida(&sessao, &TPrintSession::concluida);
    QSignalSpy falhou(&sessao, &TPrintSession::falhou);
    if (baixarEAbrir(sessao)) {
        // Declared outside the branches so that the lock is held until the print has ended.
        // Released sooner, it would let the registration through.
        std::unique_ptr<TFileLock> held;
        if (registration == u"lock")
            held = TFileLock::TryExclusive(journal.Caminho() + QStringLiteral(".envio.lock"), 0600);
        else if (registration == u"silent")
            m_peer->enqueue(RawHttpPeer::Step { {}, true, false, false });
        else if (registration != u"forward")
            m_peer->enqueue(RawHttpPeer::reply(registration.toInt(), "{\"erro\":\"falha\"}"));
        QPrinter printer;
        printer.setPrinterName(queue);
        printer.setCopyCount(1);
        // True means that the print was started, not that it will succeed: the rows with a refused
        // stamp or queue also get true here and fail later through falhou.
        QVERIFY(sessao.Imprimir(printer, ReadPrintChoices(printer)));
        QVERIFY(QTest::qWaitFor([&] { return !sessao.Ocupada(); }, 60000));
    }
    QVERIFY(!sessao.Ocupada());

    QCOMPARE(sessao.Impressoes(), counted);
    QCOMPARE(concluida.size(), counted);
    QCOMPARE(journal.Entradas().size(), journalled);
    QCOMPARE(jobId > 0, printed);
    // The queue's refusal comes before the write-down, in words that name the printer.
    if (queue != kQueue) {
        QCOMPARE(falhou.size(), 1);
        // The queue is judged within the stamp's stage, so both refusals report Carimbo.
        QCOMPARE(falhou.first().at(0).value<TPrintSession::Etapa>(), TPrintSession::Etapa::Carimbo);
        QVERIFY2(
            falhou.first().at(1).toString().contains(queue), qPrintable(falhou.first().at(1).toString()));
    }
    QCOMPARE(serviceCount(105), before + serviceCounted);
    const QList<QJsonObject> lines = historyLines();
    QCOMPARE(lines.size(), history);
    if (history > 0) {
        QCOMPARE(lines.first().value(QLatin1String("confirmada")).toBool(), confirmed);
        QCOMPARE(lines.first().value(QLatin1String("id_doc_ctrl_usr")).toInt(), 105);
        QCOMPARE(lines.first().value(QLatin1String("impressora")).toString(), queue);
        // The job it was handed over as, which its outcome is followed by.
        QCOMPARE(lines.first().value(QLatin1String("trabalho")).toInt(), jobId);
    }
    if (stamp == u"refused") {
        QCOMPARE(falhou.size(), 1);
        QCOMPARE(falhou.first().at(0).value<TPrintSession::Etapa>(), TPrintSession::Etapa::Carimbo);
    }

    QSignalSpy encerrada(&sessao, &TPrintSession::encerrada);
    sessao.Encerrar();
    // Closing is awaited by its signal, and the stream must be gone afterwards.
    QTRY_COMPARE(encerrada.size(), 1);
    QCOMPARE(sessao.Stream(), nullptr);
}

// The stamp of the second print of one opening says the record's count once that print counts.
void TestPrintSession::numberOfSecondPrint()
{
    AppConfig config = appConfig();
    config.stamp = QStringLiteral("Cópia nº {impressao} de {cota}");
    config.qr = QStringLiteral("https://ged.example/documento/{doc_id}?copia={id}");
    setAppConfig(config);
    const TDocumentoPendente doc = documento(105);
    TServiceCall chamada;
    TPrintJournal journal(m_folder->filePath(QStringLiteral("VexloGED.journal")));
    TPrintHistory historico(m_folder->filePath(QStringLiteral("VexloGED.history")));
    TPrintSession sessao(doc, chamada, &journal, &historico);
    m_peer->enqueue(forward());
    QVERIFY(baixarEAbrir(sessao));
    for (int i = 0; i < 2; ++i) {
        QPrinter printer;
        // An output file takes the place of a queue, so both prints are written as PDFs into the
        // test's folder.
        printer.setOutputFileName(m_folder->filePath(QStringLiteral("copia-%1.pdf").arg(i)));
        printer.setResolution(72);
        QVERIFY(sessao.Imprimir(printer, ReadPrintChoices(printer)));
        // The second print must wait for the first to be counted, or it would have no new number
        // to show.
        QVERIFY(QTest::qWaitFor([&] { return !sessao.Ocupada(); }, 60000));
    }
    QStringList carimbos;
    for (const QJsonObject& line : historyLines()) {
        carimbos << line.value(QLatin1String("carimbo")).toString();
        // The code on the sheet finds its line.
        QCOMPARE(line.value(QLatin1String("qr")).toString(),
            QStringLiteral("https://ged.example/documento/%1?copia=%2")
                .arg(doc.docId)
                .arg(line.value(QLatin1String("id")).toString()));
        QVERIFY(line.value(QLatin1String("confirmada")).toBool());
    }
    const int impressas = doc.cota.impressas;
    // The document has no quota, so {cota} becomes the words "sem limite". The history keeps the
    // lines in the order of printing.
    QCOMPARE(carimbos,
        QStringList({ QStringLiteral("Cópia nº %1 de sem limite").arg(impressas + 1),
            QStringLiteral("Cópia nº %1 de sem limite").arg(impressas + 2) }));
    QCOMPARE(sessao.QtdeImpressa(), impressas + 2);
}

// Until a print is written down it can be left at once: the queue's check holds it in its stage
// here, as a slow stamp would. Nothing is counted, journalled, printed or kept.
void TestPrintSession::leftBeforeWrittenDown()
{
    const TDocumentoPendente doc = documento(105);
    const int before = serviceCount(105);
    TServiceCall chamada;
    TPrintJournal journal(m_folder->filePath(QStringLiteral("VexloGED.journal")));
    TPrintHistory historico(m_folder->filePath(QStringLiteral("VexloGED.history")));
    TPrintSession sessao(doc, chamada, &journal, &historico);
    // Atomic because the queue's check runs on another thread than the test: it blocks there while
    // the test goes on to cancel.
    std::atomic<bool> release { false };
    std::atomic<bool> checking { false };
    bool handedOver = false;
    TEntregaImpressao entrega;
    // Signals that the stage has been reached, then holds it until release is set. The judgement
    // that follows is the real one for a queue that takes jobs, so a refusal cannot be what stops
    // the print.
    entrega.fila = [&] {
        checking = true;
        while (!release)
            QThread::msleep(5);
        return JudgeQueue(kQueue, ReadQueueState(kQueue));
    };
    // Stands in for the handing over, and so shows whether the session got that far.
    entrega.entregar = [&](const JobProgress&) {
        handedOver = true;
        return 0;
    };
    m_peer->enqueue(forward());
    QVERIFY(baixarEAbrir(sessao));
    QSignalSpy cancelada(&sessao, &TPrintSession::cancelada);
    QSignalSpy anotada(&sessao, &TPrintSession::anotada);
    TImpressao impressao = TImpressao::Nova();
    impressao.impressora = kQueue;
    QVERIFY(sessao.Imprimir(impressao, entrega));
    // Cancelling before the check has begun would test an earlier moment than the one meant.
    QTRY_VERIFY(checking);
    QVERIFY(!sessao.Anotada());
    QVERIFY(sessao.Cancelar());
    // Let go only after Cancelar() was accepted, so the session comes back from the check already
    // cancelled and must stop before writing down.
    release = true;
    QTRY_COMPARE(cancelada.size(), 1);
    QCOMPARE(cancelada.first().at(0).value<TPrintSession::Etapa>(), TPrintSession::Etapa::Carimbo);
    QVERIFY(!sessao.Ocupada());
    // The anotada signal marks the write-down, so none may have come.
    QCOMPARE(anotada.size(), 0);
    QVERIFY(!handedOver);
    QCOMPARE(sessao.Impressoes(), 0);
    QVERIFY(journal.Entradas().isEmpty());
    QVERIFY(historyLines().isEmpty());
    QCOMPARE(serviceCount(105), before);
}

QTEST_MAIN(TestPrintSession)
#include "tst_printsession.moc"
