#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Runs the substitute document service (build/bin/vexloged-docservice) for a test: on a free
// loopback port, with a fresh data folder and the demo company. Stopped by the destructor; a
// later start keeps the data folder, so the service comes back with what it had counted.
class DocServiceProcess {
public:
    static constexpr const char* kDemoCompanyToken = "VEXLO-DEMO-COMPANY-TOKEN";
    static constexpr const char* kDemoPassword = "vexlo-demo";
    static constexpr const char* kAna = "ana@vexlo.example"; // user 1
    static constexpr const char* kBruno = "bruno@vexlo.example"; // user 2

    struct Options {
        QString companyToken = QString::fromLatin1(kDemoCompanyToken);
        bool demo = true;
        QStringList extraArgs; // e.g. {"--token-ttl", "0"}
        // 0 picks a free one; a restart gives the port it had to keep the same address.
        quint16 port = 0;
    };

    DocServiceProcess();
    ~DocServiceProcess();
    DocServiceProcess(const DocServiceProcess&) = delete;
    DocServiceProcess& operator=(const DocServiceProcess&) = delete;

    // Starts the service and waits for its "listening on" line. False, with errorString(),
    // when it does not come up.
    bool start(const Options& options);
    bool start() { return start(Options {}); }
    // Stops the service; true when it ended cleanly (exit code 0 after the stop signal).
    bool stop();

    // "http://127.0.0.1:PORT", empty until started.
    QString baseUrl() const { return m_baseUrl; }
    // The port of the last start; it stays known after stop, for a restart on the same address.
    quint16 port() const { return m_port; }
    QString companyToken() const { return m_companyToken; }
    QString dataDir() const { return m_dir.path(); }
    // Where the stored files live: the name the client sends, with "/" for "\", is relative to it.
    QString storageDir() const;
    QString errorString() const { return m_error; }

    static QString binaryPath();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_baseUrl;
    quint16 m_port = 0;
    QString m_companyToken;
    QString m_error;
};
