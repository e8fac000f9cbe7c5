#include "SettingsFile.h"

#include "CodePage.h"
#include "Encrypt.h"
#include "FileLock.h"
#include "FileStore.h"
#include "Log.h"
#include "ProgramFolder.h"
#include "TrimText.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace {

// Three lines of a few hundred bytes each fit many times over. The file is shared by every account
// of the workstation, so no account may make another's sign-in read more than this.
constexpr qint64 kMaxSettingsFileSize = 64 * 1024;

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
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n]"));
    QStringList lines = text.split(lineBreak);
    if (lines.back().isEmpty())
        lines.removeLast();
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

} // namespace

QString settingsFilePath()
{
    return programFolder() + QStringLiteral("/VexloGED.cfg");
}

std::optional<RememberedValues> readSettingsFile()
{
    const QString path = settingsFilePath();
    // One workstation's file, shared by its accounts: not read while another saves it in place.
    const TFileLock lock(path, TFileLock::Shared);
    std::optional<QByteArray> bytes;
    try {
        bytes = readWholeFile(path, kMaxSettingsFileSize);
    } catch (const FileTooLarge& error) {
        qCWarning(lcSettings).noquote()
            << "the settings file" << path << "has" << error.size() << "bytes, more than the"
            << kMaxSettingsFileSize << "it may have; it is not read";
        throw;
    }
    if (!bytes)
        return std::nullopt;
    const QStringList lines = splitLines(decodeSettingsText(*bytes));
    return RememberedValues { TEncrypt::DecryptString(trimLowChars(rawValue(lines, u"Name"))),
        TEncrypt::DecryptString(trimLowChars(rawValue(lines, u"Pass"))),
        TEncrypt::DecryptString(trimLowChars(rawValue(lines, u"Driver"))) };
}

void writeSettingsFile(const QString& userName, const QString& printer)
{
    const QString path = settingsFilePath();
    // Enciphered before the file is touched: a cipher failure must not leave it truncated.
    const QString text = QStringLiteral("Name=") + TEncrypt::EncryptString(trimLowChars(userName))
        + QStringLiteral("\r\nPass=") + QStringLiteral("\r\nDriver=")
        + TEncrypt::EncryptString(trimLowChars(printer)) + QStringLiteral("\r\n");
    const QByteArray bytes = toAnsi(text);
    // Two accounts saving at once take turns, so a file rewritten in place is never torn.
    const TFileLock lock(path, TFileLock::Exclusive);
    // A file made read-only pins the workstation's values: it is not replaced.
    replaceFile(path, bytes, 0666, ProtectedFile::Refuse);
}
