// vexloged-docservice: the substitute document service for building, testing and showing the client.

#include "DecimalText.h"
#include "DemoSeed.h"
#include "DocServer.h"
#include "DocStore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const kUsage = R"(Usage: vexloged-docservice [options]

Serves the document service routes over HTTP (or HTTPS) from a SQLite database.

  --port N              port to listen on (default 9006; 0 picks a free one)
  --bind ADDR           address to listen on (default 127.0.0.1)
  --data DIR            folder of the database and the stored files (created when missing)
  --company-token T     the company token every request must carry (required unless --demo)
  --demo                seed the demo company when the database is empty;
                        company token VEXLO-DEMO-COMPANY-TOKEN unless --company-token is given
  --token-ttl SECONDS   how long a sign-in token stays valid (default 28800)
  --request-timeout SECONDS
                        how long a request (line, headers, body) may take to arrive (default 10)
  --tls-cert FILE       serve HTTPS with this certificate (PEM) ...
  --tls-key FILE        ... and this private key (PEM)
  --help                show this text

Once listening it prints one line on standard output: "listening on URL".
One line per request goes to standard error: method, path, query keys, status, milliseconds.
)";

// Returns the exit status, so main can report and leave in one statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "vexloged-docservice: %s\n", message.c_str());
    return 1;
}
}

// The steps run from cheap to lasting: options, signal mask, store, port, and only then the
// waiting thread and the announcement. The exit status is 0 for --help or an orderly end and 1 for
// any failure.
int main(int argc, char** argv)
{
    DocServer::Options options;
    std::string dataDir;
    bool demo = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on, so the main loop skips the value it took. Whatever comes next is taken as
        // the value, even if it looks like an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        // The next argument as a number within [min, max]; none when it is missing or is not one.
        auto number = [&](long long min, long long max) -> std::optional<long long> {
            std::string text;
            if (!value(text))
                return std::nullopt;
            return parseDecimal(text, min, max);
        };
        // Acts at once, so later arguments are not looked at, while an error in an earlier one has
        // already ended the program.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--port") {
            const auto port = number(0, 65535);
            if (!port)
                return fail("--port needs a number from 0 to 65535");
            options.port = static_cast<int>(*port);
        } else if (arg == "--token-ttl") {
            // The limit is 366 days, 31622400 seconds, so that a leap year fits. Zero is accepted.
            const auto seconds = number(0, 366LL * 24 * 3600);
            if (!seconds)
                return fail("--token-ttl needs a number of seconds (at most a year)");
            options.tokenTtlSeconds = *seconds;
        } else if (arg == "--request-timeout") {
            const auto seconds = number(1, 3600);
            if (!seconds)
                return fail("--request-timeout needs a number of seconds from 1 to 3600");
            // The option is given in seconds but kept in milliseconds: 10 becomes 10000.
            options.requestTimeoutMs = *seconds * 1000;
        } else if (arg == "--bind") {
            // An empty argument, as from an unset shell variable in quotes, is refused like a
            // missing one.
            if (!value(options.bindAddress) || options.bindAddress.empty())
                return fail("--bind needs an address");
        } else if (arg == "--data") {
            if (!value(dataDir) || dataDir.empty())
                return fail("--data needs a folder");
        } else if (arg == "--company-token") {
            if (!value(options.companyToken) || options.companyToken.empty())
                return fail("--company-token needs a value");
        } else if (arg == "--tls-cert") {
            // An empty value passes here and counts as not given in the pair check after the loop.
            if (!value(options.tlsCert))
                return fail("--tls-cert needs a file");
        } else if (arg == "--tls-key") {
            if (!value(options.tlsKey))
                return fail("--tls-key needs a file");
        } else {
            return fail("unknown option " + arg + " (see --help)");
        }
    }
    // Checks that depend on several options wait until all are read, so their order on the command
    // line does not matter.
    if (dataDir.empty())
        return fail("--data DIR is required (see --help)");
    if (options.companyToken.empty()) {
        if (!demo)
            return fail("--company-token is required unless --demo is given");
        // The demo token only fills a gap; one given with --company-token is kept.
        options.companyToken = Demo::kCompanyToken;
    }
    // True when exactly one of the two is set.
    if (options.tlsCert.empty() != options.tlsKey.empty())
        return fail("--tls-cert and --tls-key go together");

    // Stop cleanly on SIGINT/SIGTERM: the signals are taken by one waiting thread, not by whatever
    // thread of the server happens to run. SIGPIPE from a closed client connection is ignored.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask, so it has to be set before the server and the waiter start
    // theirs. A thread with the signals unblocked could receive one and end the process by the
    // default action. A signal that arrives while the store opens stays pending until the waiter
    // takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Every open connection takes a descriptor; let bursts use all the system allows.
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // Raising the soft limit to the hard one needs no privileges. If it fails, the program
        // goes on with the old limit.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    DocStore store;
    std::string error;
    if (!store.open(std::filesystem::path(dataDir), error))
        return fail(error);
    if (demo && !store.seedDemoIfEmpty(error))
        return fail(error);

    // Declared after the store, so it is destroyed before it.
    DocServer server(store, options);
    if (!server.bind(error))
        return fail(error);

    // Started after the last early return: destroying a thread that was not joined would terminate
    // the program. The join below also keeps the reference to server valid for as long as the
    // thread runs.
    std::thread signalWaiter([&server, stopSignals] {
        int sig = 0;
        // Takes a blocked signal off the pending set without running a handler, so stop is called
        // from an ordinary thread, free of the limits on signal handlers.
        sigwait(&stopSignals, &sig);
        server.stop();
    });

    std::printf("listening on %s\n", server.baseUrl().c_str());
    // Output to a pipe is buffered in blocks; without the flush, a program waiting for this line
    // might not see it.
    std::fflush(stdout);
    const bool served = server.serve();

    // Wake the waiter if the server ended for another reason.
    kill(getpid(), SIGTERM);
    // If a signal had already released the waiter, the SIGTERM just sent stays pending, as it is
    // blocked here too, and the exit status is still returned.
    signalWaiter.join();
    return served ? 0 : fail("the server stopped with an error");
}
