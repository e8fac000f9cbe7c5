#include "CodePage.h"
#include "Encrypt.h"
#include "GV.h"
#include "ProgramFolder.h"
#include "TrimText.h"
#include "VexloError.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now, so that a failing close can be reported; answers errno or 0.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

QString settingsFilePath()
{
    return programFolder() + QStringLiteral("/VexloGED.cfg");
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const char* what, const QString& path, int error)
{
    throw VexloError(
        QStringLiteral("Cannot %1 file \"%2\". %3").arg(QLatin1String(what), path, reason(error)));
}

// The whole file, or nothing when there is no file at the path.
std::optional<QByteArray> readSettingsFile(const QString& path)
{
    // O_NONBLOCK keeps a FIFO in its place from hanging the caller; regular files ignore it.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail("open", path, errno);
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        fail("open", path, errno);
    if (S_ISDIR(info.st_mode))
        fail("open", path, EISDIR);

    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail("read", path, errno);
        }
        bytes.append(buffer, got);
    }
    return bytes;
}

QString decodeSettingsText(const QByteArray& bytes)
{
    const auto decode = [&bytes](QStringConverter::Encoding encoding, qsizetype markSize) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        return QString(decoder(QByteArrayView(bytes).sliced(markSize)));
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decode(QStringConverter::Utf8, 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decode(QStringConverter::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decode(QStringConverter::Utf16BE, 2);
    return fromAnsi(bytes);
}

// Lines end at CR LF, a lone CR or a lone LF; a break at the very end adds no empty line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

// The text after the first '=' of the first line whose name part is the key, in any letter
// case; the name part is not trimmed, so " Name=" is not a match.
QString rawValue(const QStringList& lines, QStringView key)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void writeAll(FileDescriptor& fd, const QByteArray& bytes, const QString& path)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd.get(), data, size_t(left));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            fail("write", path, errno);
        }
        data += put;
        left -= put;
    }
    if (const int error = fd.close())
        fail("write", path, error);
}

} // namespace

void TGV::LoadUltimoAcesso()
{
    const QString path = settingsFilePath();
    const std::optional<QByteArray> bytes = readSettingsFile(path);
    if (!bytes)
        return;
    const QStringList lines = splitLines(decodeSettingsText(*bytes));

    // All three are deciphered before any is assigned, so a failure leaves the state whole.
    const QString name = TEncrypt::DecryptString(trimLowChars(rawValue(lines, u"Name")));
    const QString senha = TEncrypt::DecryptString(trimLowChars(rawValue(lines, u"Pass")));
    const QString impressora = TEncrypt::DecryptString(trimLowChars(rawValue(lines, u"Driver")));
    fUser_Name_UltimoAcesso = name;
    fUser_Senha_UltimoAcesso = senha;
    fImpressoraPadrao = impressora;
}

void TGV::SaveUltimoAcesso()
{
    const QString path = settingsFilePath();
    // Enciphered before the file is touched: a cipher failure must not leave it truncated.
    const QString text = QStringLiteral("Name=") + TEncrypt::EncryptString(trimLowChars(fUser_Name_UltimoAcesso))
        + QStringLiteral("\r\nPass=") + TEncrypt::EncryptString(trimLowChars(fUser_Senha_UltimoAcesso))
        + QStringLiteral("\r\nDriver=") + TEncrypt::EncryptString(trimLowChars(fImpressoraPadrao))
        + QStringLiteral("\r\n");
    const QByteArray bytes = toAnsi(text);

    FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid())
        fail("create", path, errno);
    writeAll(fd, bytes, path);
}
