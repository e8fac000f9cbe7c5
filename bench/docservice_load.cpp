// Attacks the substitute document service on 127.0.0.1 and prints each figure with its bound.
// Usage: bench_docservice SERVICE_BINARY

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const std::string kCompany = "VEXLO-DEMO-COMPANY-TOKEN";

pid_t g_service = 0;
int g_port = 0;
std::string g_token;
int g_failures = 0;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void report(const char* figure, double value, const char* unit, const char* bound, bool met)
{
    std::printf("%-58s %10.1f %-3s  bound %-14s %s\n", figure, value, unit, bound, met ? "met" : "NOT MET");
    std::fflush(stdout);
    if (!met)
        ++g_failures;
}

// Owns one client socket to the service.
class Conn {
public:
    explicit Conn(const char* from = "127.0.0.1")
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(g_port));
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Conn() { ::close(m_fd); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    bool ok() const { return m_ok; }
    bool send(const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    bool readable(int ms)
    {
        pollfd p { m_fd, POLLIN, 0 };
        return ::poll(&p, 1, ms) > 0;
    }
    // Reads until the service closes; keeps at most the first `keep` bytes. -1 on a reset.
    long long readAll(std::string& head, size_t keep = 4096, int timeoutMs = 60000)
    {
        long long total = 0;
        char buf[65536];
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < until) {
            if (!readable(200))
                continue;
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n == 0)
                return total;
            if (n < 0)
                return -1;
            if (head.size() < keep)
                head.append(buf, std::min<size_t>(static_cast<size_t>(n), keep - head.size()));
            total += n;
        }
        return total;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

int statusOf(const std::string& answer)
{
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

std::string encoded(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string request(const std::string& method, const std::string& target, const std::string& body = "{}")
{
    std::string r
        = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\ncompanytoken: " + kCompany + "\r\n";
    if (!g_token.empty())
        r += "Authorization: Bearer " + g_token + "\r\n";
    if (method == "POST")
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    else
        r += "\r\n";
    return r;
}

int exchange(const std::string& raw, std::string* answer = nullptr)
{
    Conn c;
    if (!c.ok() || !c.send(raw))
        return -1;
    std::string head;
    if (c.readAll(head, answer ? 64 * 1024 : 4096) < 0)
        return -1;
    if (answer)
        *answer = head;
    return statusOf(head);
}

std::string queryTarget(
    const std::string& entity, const std::string& fields, const std::string& where = "1=1")
{
    return "/ged/generico/?entity=" + encoded(entity) + "&fields=" + encoded(fields)
        + "&where=" + encoded(where);
}

// The honest client's query; milliseconds, or a huge figure when it failed.
double honestQueryMs()
{
    const auto t = Clock::now();
    const int status
        = exchange(request("GET", queryTarget("ged_doc_ctrl_usr", "id_doc_ctrl_usr", "usuario = 1")));
    return status == 200 ? msSince(t) : 1e9;
}

long long statusField(const char* field)
{
    std::ifstream in("/proc/" + std::to_string(g_service) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(field)) / 1024;
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/" + std::to_string(g_service) + "/clear_refs") << "5";
}

long long peakMb()
{
    return statusField("VmHWM:");
}

std::string heavyJoin()
{
    std::string entity;
    for (int i = 0; i < 12; ++i)
        entity += (i ? ", ged_categorias t" : "ged_categorias t") + std::to_string(i);
    return queryTarget(entity, "count(*)");
}

void slowClients()
{
    const auto opened = Clock::now();
    std::vector<std::unique_ptr<Conn>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<Conn>());
        slow.back()->send("GET /ged/generico/?entity=x HTTP/1.1\r\n");
    }
    double worst = 0;
    for (int second = 0; second < 4; ++second) {
        for (auto& c : slow)
            c->send("X");
        worst = std::max(worst, honestQueryMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    report("1. honest query with 64 slow connections open", worst, "ms", "< 1000 ms", worst < 1000);
    // Keep one byte a second going on each until the service gives up on it.
    std::vector<double> answeredMs(slow.size(), 0);
    auto lastByte = Clock::now();
    while (msSince(opened) < 20000
        && std::any_of(answeredMs.begin(), answeredMs.end(), [](double ms) { return ms == 0; })) {
        const bool sendByte = msSince(lastByte) >= 1000;
        for (size_t i = 0; i < slow.size(); ++i) {
            if (answeredMs[i] == 0 && slow[i]->readable(0))
                answeredMs[i] = msSince(opened);
            else if (answeredMs[i] == 0 && sendByte)
                slow[i]->send("X");
        }
        if (sendByte)
            lastByte = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double heldMs = *std::max_element(answeredMs.begin(), answeredMs.end());
    report("1. slow connections answered 408 at most after", heldMs / 1000, "s", "<= 10 s + 0.5 s",
        heldMs > 0 && heldMs <= 10500);
}

void chunkedBody()
{
    const std::string saved = g_token;
    g_token.clear(); // only the company token, no sign-in
    resetPeak();
    Conn c;
    c.send("POST /ged/adicionaimpressaodocumento/?id=105 HTTP/1.1\r\nHost: x\r\ncompanytoken: " + kCompany
        + "\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
    long long sentMb = 0;
    while (sentMb < 1000 && !c.readable(0) && c.send(chunk))
        ++sentMb;
    std::string head;
    c.readAll(head, 4096, 5000);
    g_token = saved;
    const long long peak = peakMb();
    std::printf("   chunked body: refused with %d after at most %lld MB sent\n", statusOf(head), sentMb + 1);
    report(
        "2. peak resident memory under a 1000 MB chunked body", double(peak), "MB", "< 100 MB", peak < 100);
}

void headerFlood()
{
    resetPeak();
    Conn c;
    c.send("GET /ged/generico/ HTTP/1.1\r\nHost: x\r\n");
    std::string lines;
    for (int i = 0; i < 10000; ++i)
        lines += "X-Filler: 0123456789\r\n";
    long long sent = 0;
    while (sent < 3000000 && !c.readable(0) && c.send(lines))
        sent += 10000;
    std::string head;
    c.readAll(head, 4096, 5000);
    const long long peak = peakMb();
    std::printf(
        "   header flood: refused with %d after at most %lld lines sent\n", statusOf(head), sent + 10000);
    report("2. peak resident memory under a 3-million-line header flood", double(peak), "MB", "< 100 MB",
        peak < 100);
}

void queries(long long baseMb)
{
    auto timed = [](const std::string& fields, const std::string& entity, std::string& answer) {
        const auto t = Clock::now();
        exchange(request("GET", queryTarget(entity, fields)), &answer);
        return msSince(t);
    };
    std::string answer;
    resetPeak();
    const double instrMs = timed("instr(printf('%.*c', 2000000, 'a'), printf('%.*c', 1000000, 'a') || 'b')",
        "ged_doc_ctrl_usr", answer);
    report("3. instr over two 2,000,000-character strings", instrMs / 1000, "s", "< 10 s", instrMs < 10000);
    const double worstInstrMs = timed(
        "instr(printf('%.*c', 65000, 'a'), printf('%.*c', 32000, 'a') || 'b')", "ged_doc_ctrl_usr", answer);
    std::printf(
        "   instr at the value limit (10 rows): %.1f s, status %d\n", worstInstrMs / 1000, statusOf(answer));
    std::string wide;
    for (int i = 0; i < 64; ++i)
        wide += std::string(i ? "," : "") + "zeroblob(0) || printf('%.*c', 16000000, 'a')";
    resetPeak();
    timed(wide, "ged_doc_ctrl_usr", answer);
    const long long widePeak = peakMb();
    report("3. memory over start: 64 columns of 16 MB", double(widePeak - baseMb), "MB", "<= 32 MB + 16",
        widePeak - baseMb <= 48);
    std::string big;
    for (int i = 0; i < 10; ++i)
        big += std::string(i ? "," : "") + "printf('%.*c', 60000, 'a')";
    resetPeak();
    timed(big, "ged_doc_ctrl_usr a, ged_doc_ctrl_usr b", answer);
    const long long bigPeak = peakMb();
    std::printf("   60 MB result: status %d\n", statusOf(answer));
    report("3. memory over start: a result past 32 MB", double(bigPeak - baseMb), "MB", "<= 32 MB + 16",
        bigPeak - baseMb <= 48);
}

void parallelReaders()
{
    std::vector<std::thread> heavy;
    for (int i = 0; i < 8; ++i)
        heavy.emplace_back([] { exchange(request("GET", heavyJoin())); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double worst = 0;
    for (int i = 0; i < 5; ++i) {
        worst = std::max(worst, honestQueryMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    for (auto& t : heavy)
        t.join();
    report("4. honest query while 8 expensive queries run", worst, "ms", "< 1000 ms", worst < 1000);
}

void downloads(const std::string& storage)
{
    const std::string path = storage + "/bench/cem-mb.bin";
    std::filesystem::create_directories(storage + "/bench");
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, 100LL * 1024 * 1024);
    resetPeak();
    std::atomic<int> complete { 0 };
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&complete] {
            Conn c;
            c.send(request("GET", "/fileserver/download/?nomearquivo=bench%5Ccem-mb.bin"));
            std::string head;
            if (c.readAll(head) > 100LL * 1024 * 1024)
                ++complete;
        });
    }
    for (auto& t : clients)
        t.join();
    const long long peak = peakMb();
    std::printf("   downloads complete: %d of 8\n", complete.load());
    report("5. peak resident memory, 8 parallel 100 MB downloads", double(peak), "MB", "< 100 MB",
        peak < 100 && complete == 8);
}

void backlogAndBurst()
{
    std::ifstream in("/proc/sys/net/core/somaxconn");
    long long systemMax = 0;
    in >> systemMax;
    long long backlog = -1;
    FILE* ss = popen(("ss -Hltn sport = :" + std::to_string(g_port)).c_str(), "r");
    if (ss) {
        char line[512];
        if (std::fgets(line, sizeof line, ss)) {
            std::istringstream fields(line);
            std::string state;
            long long recvQ = 0;
            fields >> state >> recvQ >> backlog;
        }
        pclose(ss);
    }
    report("7. listen queue length (system maximum)", double(backlog), "",
        ("= " + std::to_string(systemMax)).c_str(), backlog == systemMax);

    std::string before;
    exchange(
        request("GET", queryTarget("ged_doc_ctrl_usr", "qtde_impressao", "id_doc_ctrl_usr = 105")), &before);
    std::atomic<int> refused { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> burst;
    for (int i = 0; i < 500; ++i) {
        burst.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            if (exchange(request("POST", "/ged/adicionaimpressaodocumento/?id=105")) != 200)
                ++refused;
        });
    }
    go = true;
    for (auto& t : burst)
        t.join();
    std::string after;
    exchange(
        request("GET", queryTarget("ged_doc_ctrl_usr", "qtde_impressao", "id_doc_ctrl_usr = 105")), &after);
    auto count = [](const std::string& a) {
        const size_t at = a.find("\"qtde_impressao\":");
        return at == std::string::npos ? -1 : std::atoi(a.c_str() + at + 17);
    };
    std::printf("   burst: counted %d of 500\n", count(after) - count(before));
    report("7. refused registrations in a burst of 500", double(refused), "", "= 0",
        refused == 0 && count(after) - count(before) == 500);
}

void signInFlood()
{
    const double before = honestQueryMs();
    std::atomic<bool> stop { false };
    std::atomic<int> limited { 0 };
    std::vector<std::thread> flood;
    for (int i = 0; i < 32; ++i) {
        flood.emplace_back([&] {
            const std::string body = "POST /ged/login HTTP/1.1\r\nHost: x\r\ncompanytoken: " + kCompany
                + "\r\nAuthorization: Basic YW5hQHZleGxvLmV4YW1wbGU6d3Jvbmc=\r\nContent-Length: 2\r\n\r\n{}";
            while (!stop) {
                if (exchange(body) == 429)
                    ++limited;
            }
        });
    }
    std::vector<double> seen;
    for (int i = 0; i < 20; ++i) {
        seen.push_back(honestQueryMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    stop = true;
    for (auto& t : flood)
        t.join();
    std::sort(seen.begin(), seen.end());
    std::printf(
        "   sign-in flood: %d attempts answered 429; honest query before %.1f ms\n", limited.load(), before);
    report("8. honest query during a 32-thread sign-in flood (median)", seen[seen.size() / 2], "ms",
        "< 50 ms", seen[seen.size() / 2] < 50);
    report("8. honest query during a 32-thread sign-in flood (max)", seen.back(), "ms", "< 1000 ms",
        seen.back() < 1000);
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SERVICE_BINARY\n", argv[0]);
        return 2;
    }
    char dirTemplate[] = "/tmp/vexlo-bench-XXXXXX";
    const std::string dataDir = mkdtemp(dirTemplate);
    int out[2];
    if (pipe(out) != 0)
        return 1;
    g_service = fork();
    if (g_service == 0) {
        // The service ends with the benchmark, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], 1);
        const std::string log = dataDir + "/service.log";
        if (!freopen(log.c_str(), "w", stderr))
            _exit(127);
        execl(argv[1], argv[1], "--demo", "--data", dataDir.c_str(), "--port", "0",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    g_port = std::atoi(line.substr(line.rfind(':') + 1).c_str());
    if (g_port <= 0) {
        std::fprintf(stderr, "the service did not start: %s\n", line.c_str());
        return 1;
    }
    std::string answer;
    exchange("POST /ged/login HTTP/1.1\r\nHost: x\r\ncompanytoken: " + kCompany
            + "\r\nAuthorization: Basic YW5hQHZleGxvLmV4YW1wbGU6dmV4bG8tZGVtbw==\r\nContent-Length: "
              "2\r\n\r\n{}",
        &answer);
    const size_t at = answer.find("\"token\":\"");
    g_token = at == std::string::npos ? "" : answer.substr(at + 9, 64);
    const long long baseMb = statusField("VmRSS:");
    std::printf("service on port %d, resident at start %lld MB\n", g_port, baseMb);

    slowClients();
    chunkedBody();
    headerFlood();
    queries(statusField("VmRSS:"));
    parallelReaders();
    downloads(dataDir + "/storage");
    backlogAndBurst();
    signInFlood();

    kill(g_service, SIGTERM);
    waitpid(g_service, nullptr, 0);
    std::filesystem::remove_all(dataDir);
    std::printf("%s\n", g_failures ? "SOME BOUNDS NOT MET" : "every bound met");
    return g_failures ? 1 : 0;
}
