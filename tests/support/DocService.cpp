/*
 * Starts the document service as a child process and keeps what a test needs to reach it. start
 * builds the arguments, launches the program and blocks until its first output line gives the
 * address, from which the port is taken. stop ends the process but leaves the data folder, the
 * port and the token, so a later start can pick up from there.
 */
#include "DocService.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace {

// Seeding hashes passwords and writes a few hundred PDF pages; sanitizer builds are slower.
constexpr int kStartTimeoutMs = 30000;

}

DocServiceProcess::DocServiceProcess() = default;

DocServiceProcess::~DocServiceProcess()
{
    stop();
}

// VEXLO_RUNTIME_DIR must be defined by the build as a string literal.
QString DocServiceProcess::binaryPath()
{
    return QDir(QStringLiteral(VEXLO_RUNTIME_DIR)).filePath(QStringLiteral("vexloged-docservice"));
}

QString DocServiceProcess::storageDir() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("storage"));
}

bool DocServiceProcess::start(const Options& options)
{
    // An earlier process is ended first, since both would share the data folder and the log.
    stop();
    m_error.clear();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary data folder");
        return false;
    }
    QStringList args { QStringLiteral("--port"), QString::number(options.port), QStringLiteral("--data"),
        m_dir.path() };
    if (options.demo)
        args << QStringLiteral("--demo");
    if (!options.companyToken.isEmpty())
        args << QStringLiteral("--company-token") << options.companyToken;
    args << options.extraArgs;

    const QString logPath = QDir(m_dir.path()).filePath(QStringLiteral("service.log"));
    m_process = std::make_unique<QProcess>();
    // The request log goes to a file: a pipe nobody reads would fill up and stall the service.
    m_process->setStandardErrorFile(logPath, QIODevice::Append);
    m_process->start(binaryPath(), args, QIODevice::ReadOnly);
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(binaryPath(), m_process->errorString());
        m_process.reset();
        return false;
    }

    const QDeadlineTimer deadline(kStartTimeoutMs);
    QByteArray line;
    while (!m_process->canReadLine()) {
        // The wait is kept at 1 ms or more, as a negative value would mean no limit. A process
        // that printed its line and then ended still has it buffered, hence the second
        // canReadLine.
        if (m_process->state() != QProcess::Running || deadline.hasExpired()
            || !m_process->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            if (m_process->canReadLine())
                break;
            QFile log(logPath);
            const QString logText
                = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed() : QString();
            m_error = QStringLiteral("the document service did not start listening: %1").arg(logText);
            stop();
            return false;
        }
    }
    line = m_process->readLine().trimmed();
    const QByteArray prefix = "listening on ";
    if (!line.startsWith(prefix)) {
        m_error = QStringLiteral("unexpected first line from the document service: %1")
                      .arg(QString::fromUtf8(line));
        stop();
        return false;
    }
    m_baseUrl = QString::fromUtf8(line.mid(prefix.size()));
    m_port = quint16(m_baseUrl.mid(m_baseUrl.lastIndexOf(u':') + 1).toUInt());
    m_companyToken = options.companyToken.isEmpty() && options.demo ? QString::fromLatin1(kDemoCompanyToken)
                                                                    : options.companyToken;
    return true;
}

// True also when there is nothing to stop. A process that had already ended by itself gives false
// whatever its exit code; one that ignores the stop signal for 10 seconds is killed.
bool DocServiceProcess::stop()
{
    m_baseUrl.clear();
    if (!m_process)
        return true;
    bool clean = false;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (m_process->waitForFinished(10000)) {
            clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
        } else {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    return clean;
}
