// Refresh benchmark helper.
//   bench_refresh seed DATABASE ROWS
//       gives the first demo user (company 1, user 1) exactly ROWS pending documents (none printed
//       more than once, so under every rule), each with one stored file, in the substitute
//       service's database
//   bench_refresh run BASEURL COMPANYTOKEN EMAIL PASSWORD ROWS RUNS
//       opens the main window and signs in through its own sign-in dialog; prints "url=" and
//       "answer_bytes=" (curl's answer), then "idle_kib=" (resident memory while the list is
//       shown) and "peak_kib=" (the highest during one refresh), then one line per run:
//       "refresh_us=" from the refresh's start until its ROWS rows are painted in the grid,
//       "calls_us=" the part of it its service calls took (it fails when the whole is shorter),
//       "table_us=" the same request made and turned into a table without the window, and
//       "curl_us=" curl sending the same request (address as it goes on the wire, company token,
//       the same bearer token; curl's own time_total), in turns
#include "BenchSession.h"
#include "DocumentosGrid.h"
#include "FDMemTable.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "ProcStatus.h"
#include "RefreshWatch.h"
#include "RepositoryImages.h"
#include "ServiceGED.h"
#include "UrlEncoding.h"
#include "WindowSignIn.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace {

int fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_refresh: %s%s\n", what, detail);
    return 1;
}

int seed(const char* path, int rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return fail("cannot open ", path);
    }
    // The service may be reading or signing someone in meanwhile.
    sqlite3_busy_timeout(db, 5000);
    auto exec
        = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    bool ok = exec("begin immediate")
        && exec("delete from ged_doc_ctrl_usr where id_empresa = 1 and usuario = 1");
    sqlite3_stmt* doc = nullptr;
    sqlite3_stmt* img = nullptr;
    sqlite3_stmt* ctrl = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db,
               "insert into ged_documentos (doc_id, cat_id, doc_data, assunto, usuario) "
               "values (?, ?, ?, ?, 1)",
               -1, &doc, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db,
               "insert into ged_imagens (img_id, doc_id, img_tipo, diretorio_arquivo, nome_arquivo, "
               "salvo_em_disco, zip) values (?, ?, 'PDF', 'documentos\\2026\\Referência', ?, 'S', 'N')",
               -1, &img, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(
               db, "insert into ged_doc_ctrl_usr values (?, 1, 1, ?, 1, ?)", -1, &ctrl, nullptr)
            == SQLITE_OK;
    for (int i = 0; ok && i < rows; ++i) {
        const int id = 100000 + i;
        // All seven demo categories, so the rows take their different print rules.
        const int category = 1 + i % 7;
        char date[16];
        std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
        const std::string subject = "Documento de referência nº " + std::to_string(i + 1) + " – revisão "
            + std::to_string(1 + i % 5);
        const std::string file = "referencia-" + std::to_string(i + 1) + ".pdf";
        for (sqlite3_stmt* stmt : { doc, img, ctrl })
            sqlite3_reset(stmt);
        sqlite3_bind_int(doc, 1, id);
        sqlite3_bind_int(doc, 2, category);
        sqlite3_bind_text(doc, 3, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(doc, 4, subject.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(img, 1, id);
        sqlite3_bind_int(img, 2, id);
        sqlite3_bind_text(img, 3, file.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ctrl, 1, id);
        sqlite3_bind_int(ctrl, 2, id);
        sqlite3_bind_int(ctrl, 3, i % 2);
        ok = sqlite3_step(doc) == SQLITE_DONE && sqlite3_step(img) == SQLITE_DONE
            && sqlite3_step(ctrl) == SQLITE_DONE;
    }
    for (sqlite3_stmt* stmt : { doc, img, ctrl })
        sqlite3_finalize(stmt);
    ok = ok && exec("commit");
    const std::string error = ok ? std::string() : sqlite3_errmsg(db);
    sqlite3_close(db);
    return ok ? 0 : fail("cannot seed: ", error.c_str());
}

int rowsInGrid(const TfrmGEDPrinterPrincipal& window)
{
    return window.grid()->view()->model()->rowCount();
}

// Runs curl once with that configuration, the answer to the file; its own time_total in us.
std::optional<long long> curl(const QByteArray& config, const QString& output)
{
    QProcess process;
    process.start(QStringLiteral("curl"),
        { QStringLiteral("-sSfg"), QStringLiteral("--path-as-is"), QStringLiteral("-K"), QStringLiteral("-"),
            QStringLiteral("-o"), output, QStringLiteral("-w"), QStringLiteral("%{time_total}") });
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(config);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<long long>(seconds * 1e6);
}

// The number of rows in a JSON answer; -1 when it is no array.
int listed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? static_cast<int>(document.array().size()) : -1;
}

int run(char** argv)
{
    const QString baseUrl = QString::fromLocal8Bit(argv[2]);
    const QString companyToken = QString::fromLocal8Bit(argv[3]);
    const QString email = QString::fromLocal8Bit(argv[4]);
    const QString password = QString::fromLocal8Bit(argv[5]);
    const int rows = std::atoi(argv[6]);
    const int runs = std::atoi(argv[7]);
    constexpr int kTimeoutMs = 60000;

    // The remembered values and the print journal go to a folder of this run.
    const QTemporaryDir folder;
    if (!startBenchSession(folder, baseUrl, companyToken, QStringLiteral("bench-refresh-1")))
        return fail("no temporary folder");

    TdmRepository repository;
    TfrmGEDPrinterPrincipal window(ComporPrograma());
    // The first list comes with the sign-in; it is not timed.
    if (!signInThroughWindow(window, email, password, kTimeoutMs))
        return fail("the sign-in did not succeed");
    if (rowsInGrid(window) != rows)
        return fail("the grid does not hold the seeded rows: ", std::to_string(rowsInGrid(window)).c_str());
    RefreshWatch watch(window);

    const QString address = gv().BaseURL() + QStringLiteral("/ged/generico/")
        + TServiceGED::DocumentosPendentesParams(gv().User().ID_Empresa(), gv().User().id());
    const QByteArray wire = wireAddress(normalizeAddress(address));
    std::printf("url=%s\n", wire.constData());
    // curl's settings come on its standard input, so the token is not on a command line.
    const QByteArray curlConfig = "url = \"" + wire + "\"\nheader = \"companytoken: " + companyToken.toUtf8()
        + "\"\nheader = \"authorization: Bearer " + gv().TokenAuth().toUtf8()
        + "\"\nheader = \"Accept: application/json\"\n";
    QTemporaryDir curlOut;
    if (!curlOut.isValid())
        return fail("no temporary folder");
    const QString body = curlOut.filePath(QStringLiteral("answer.json"));
    if (!curl(curlConfig, body) || listed(body) != rows)
        return fail("curl did not get the seeded rows");
    std::printf("answer_bytes=%lld\n", static_cast<long long>(QFileInfo(body).size()));

    // Memory: what the window holds while it shows the list and waits for the next round (the
    // allocator's free pages given back first), and the peak of one refresh above that.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    malloc_trim(0);
    const long idleKib = selfStatusKiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    if (!watch.refresh(kTimeoutMs) || rowsInGrid(window) != rows)
        return fail("a refresh did not paint the seeded rows");
    std::printf("idle_kib=%ld peak_kib=%ld\n", idleKib, selfStatusKiB("VmHWM:"));

    // The whole refresh, its request and table alone, and curl take turns, so that all three see
    // the same load on a shared machine.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // From the round's start to the new rows painted in the grid: the waiting prints, the
        // request, the table, the grid and its repaint.
        if (!watch.refresh(kTimeoutMs))
            return fail("a refresh did not reach the grid");
        const qint64 refreshNs = timer.nsecsElapsed();
        if (rowsInGrid(window) != rows)
            return fail("a refresh lost rows: ", std::to_string(rowsInGrid(window)).c_str());
        // Its own service calls ran inside it: a whole shorter than them was timed short.
        if (refreshNs < watch.callsNs())
            return fail("the refresh was timed shorter than its own service calls: the timing does not "
                        "cover the refresh");

        // The request made and turned into a table, without the window.
        timer.start();
        const auto table
            = TServiceGED::GetDocumentosPendentesImpressao(gv().User().ID_Empresa(), gv().User().id());
        const qint64 tableNs = timer.nsecsElapsed();
        if (!table || table->RecordCount() != rows)
            return fail("the request alone did not bring the rows");

        const auto curlUs = curl(curlConfig, QStringLiteral("/dev/null"));
        if (!curlUs)
            return fail("curl failed");
        std::printf("refresh_us=%lld calls_us=%lld table_us=%lld curl_us=%lld\n",
            static_cast<long long>(refreshNs / 1000), static_cast<long long>(watch.callsNs() / 1000),
            static_cast<long long>(tableNs / 1000), *curlUs);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::string(argv[1]) == "seed")
        return seed(argv[2], std::atoi(argv[3]));
    if (argc == 8 && std::string(argv[1]) == "run") {
        QApplication app(argc, argv);
        return run(argv);
    }
    std::fprintf(stderr,
        "usage: bench_refresh seed DATABASE ROWS\n"
        "       bench_refresh run BASEURL COMPANYTOKEN EMAIL PASSWORD ROWS RUNS\n");
    return 2;
}
