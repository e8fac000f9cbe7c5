// The pending-documents answer of 100,000 rows: its conversion into the table against a bare
// RapidJSON parse of the same text. Times are the best of several runs; peak memory is the
// highest resident size above what the process held before the run (the answer's bytes included
// there, as the client holds them), each measured in a child process of its own.

#include "JsonTable.h"
#include "ProcStatus.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <rapidjson/document.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Deterministic values that look like the service's rows: ids, counts, Portuguese texts with
// accents, Windows folders with backslashes, the odd null quota.
QByteArray makeAnswer(int rows)
{
    static const char* const categorias[] = { "Recursos Humanos", "Contratos de Prestação de Serviço",
        "Financeiro", "Jurídico", "Qualidade e Segurança do Trabalho", "Diretoria" };
    static const char* const assuntos[] = { "Contrato de locação do galpão – aditivo nº %d",
        "Relatório mensal de indicadores de produção %d", "Política de segurança da informação, revisão %d",
        "Holerite referente à competência %d", "Ata da reunião do conselho consultivo nº %d",
        "Procedimento operacional padrão \\\"Expedição\\\" versão %d" };
    QByteArray json;
    json.reserve(qsizetype(rows) * 720);
    json.append('[');
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    char line[2048];
    char assunto[256];
    for (int r = 0; r < rows; ++r) {
        const unsigned a = next(), b = next(), c = next();
        std::snprintf(assunto, sizeof assunto, assuntos[a % 6], int(b % 9000 + 1000));
        const int docId = 500000 + r / 2;
        const bool nullQuota = c % 50 == 0;
        char quota[16];
        std::snprintf(quota, sizeof quota, "%u", c % 4);
        std::snprintf(line, sizeof line,
            "%s{\"id_doc_ctrl_usr\":%d,\"doc_id\":%d,\"qtde_acesso\":%u,\"qtde_impressao\":%u,"
            "\"cat_id_pai\":%u,\"cat_descricao_pai\":\"%s\",\"cat_id\":%u,\"cat_descricao\":\"%s\","
            "\"doc_data\":\"2026-%02u-%02uT00:00:00.000Z\",\"assunto\":\"%s\",\"usuario\":%u,"
            "\"img_id\":%d,\"img_tipo\":\"application/pdf\","
            "\"diretorio_arquivo\":\"D:\\\\GED\\\\Empresa%u\\\\2026\\\\%02u\",\"nome_arquivo\":\"doc_%d_%u."
            "pdf\","
            "\"salvo_em_disco\":\"S\",\"zip\":\"N\",\"qtde_imp_permitida\":%s,"
            "\"permite_visualizar\":\"%s\",\"permite_sel_printer\":\"%s\"}",
            r == 0 ? "" : ",", 900000 + r, docId, a % 20, b % 3, a % 12 + 1, categorias[b % 6], b % 40 + 100,
            categorias[c % 6], a % 12 + 1, b % 28 + 1, assunto, c % 300 + 1, 700000 + r, c % 5 + 1,
            a % 12 + 1, docId, r % 2 + 1, nullQuota ? "null" : quota, a % 3 ? "S" : "N", b % 4 ? "N" : "S");
        json.append(line);
    }
    json.append(']');
    return json;
}

double seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double bestSeconds(int repetitions, const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < repetitions; ++i)
        best = std::min(best, seconds(run));
    return best;
}

// Peak resident bytes above the start, of one run in a child process.
double peakBytes(const std::function<void()>& run)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const long before = selfStatusKiB("VmRSS:");
        run();
        const long peak = selfStatusKiB("VmHWM:");
        const double bytes = double(peak - before) * 1024.0;
        const ssize_t written = write(pipeFds[1], &bytes, sizeof bytes);
        _exit(written == sizeof bytes ? 0 : 1);
    }
    close(pipeFds[1]);
    double bytes = -1;
    if (read(pipeFds[0], &bytes, sizeof bytes) != sizeof bytes)
        bytes = -1;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    const QByteArray utf8 = makeAnswer(rows);
    // The request client holds the answer's UTF-8 bytes; the conversion reads them where they are.
    const double mb = 1024.0 * 1024.0;
    const double answerBytes = double(utf8.size());

    int columns = 0;
    int converted = 0;
    {
        auto table = JsonToTableUtf8(utf8);
        columns = table->FieldCount();
        converted = table->RecordCount();
    }
    if (converted != rows || columns != 20) {
        std::fprintf(stderr, "conversion gave %d rows of %d columns\n", converted, columns);
        return 1;
    }

    auto bareParse = [&utf8] {
        rapidjson::Document document;
        document.Parse(utf8.constData(), std::size_t(utf8.size()));
        if (document.HasParseError() || document.Size() == 0)
            std::abort();
    };
    auto conversion = [&utf8] {
        auto table = JsonToTableUtf8(utf8);
        if (table->RecordCount() == 0)
            std::abort();
    };

    const double parseTime = bestSeconds(repetitions, bareParse);
    const double convertTime = bestSeconds(repetitions, conversion);
    const double parsePeak = peakBytes(bareParse);
    const double convertPeak = peakBytes(conversion);
    const double ratio = convertTime / parseTime;

    std::printf("answer: %d rows x %d columns, %.1f MB of JSON\n", rows, columns, answerBytes / mb);
    std::printf("bare RapidJSON parse: %.3f s, %.0f rows/s, peak memory %.1f MB (%.2f x answer)\n", parseTime,
        rows / parseTime, parsePeak / mb, parsePeak / answerBytes);
    std::printf("conversion to table:  %.3f s, %.0f rows/s, peak memory %.1f MB (%.2f x answer)\n",
        convertTime, rows / convertTime, convertPeak / mb, convertPeak / answerBytes);
    const bool met = ratio <= 3.0 && convertPeak <= 4.0 * answerBytes;
    std::printf("goal: ratio <= 3.0 and conversion peak <= 4 x answer: %s\n", met ? "met" : "NOT met");
    std::printf("ratio=%.2f\n", ratio);
    return met ? 0 : 1;
}
