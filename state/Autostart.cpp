#include "Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

QString g_program;

QString program()
{
    return g_program.isEmpty() ? QCoreApplication::applicationFilePath() : g_program;
}

// Whether an entry starts the program: absent (or unreadable) is no answer. Hidden=true and
// GNOME's X-GNOME-Autostart-enabled=false switch an entry off.
std::optional<bool> entryState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return std::nullopt;
    bool inEntry = false;
    bool on = true;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            on = false;
    }
    return on;
}

std::optional<bool> systemState()
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& folder : folders) {
        if (folder == user)
            continue;
        if (const auto state
            = entryState(folder + QStringLiteral("/autostart/") + QLatin1String(TAutostart::EntryName)))
            return state;
    }
    return std::nullopt;
}

// The desktop entry's quoting of one argument, then its escaping of a string value.
QString quoteArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    quoted.replace(u'%', QStringLiteral("%%"));
    if (std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); })) {
        QString inner;
        for (const QChar c : quoted) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                inner += u'\\';
            inner += c;
        }
        quoted = u'"' + inner + u'"';
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\r', QStringLiteral("\\r"));
    return quoted;
}

QByteArray entryText(bool on)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=VexloGED Printer\n"
                                  "Name[pt_BR]=VexloGED Impressão\n"
                                  "Comment=Print the documents that the GED service released to you\n"
                                  "Comment[pt_BR]=Imprima os documentos que o GED liberou para você\n"
                                  "Icon=vexloged-printer\n"
                                  "Terminal=false\n");
    text += QStringLiteral("Exec=") + TAutostart::execValue(program()) + u'\n';
    if (!on)
        text += QStringLiteral("Hidden=true\n");
    return text.toUtf8();
}

bool writeEntry(const QString& path, bool on, QString* error)
{
    const QString folder = QFileInfo(path).path();
    QSaveFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(entryText(on)) < 0
        || !file.commit()) {
        if (error)
            *error = QCoreApplication::translate("TAutostart", "Cannot write the autostart entry %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace

QString TAutostart::userEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/") + QLatin1String(EntryName);
}

bool TAutostart::enabled()
{
    if (const auto user = entryState(userEntryPath()))
        return *user;
    return systemState().value_or(false);
}

bool TAutostart::setEnabled(bool on, QString* error)
{
    const QString path = userEntryPath();
    if (on)
        return writeEntry(path, true, error);
    QFile file(path);
    if (file.exists() && !file.remove()) {
        if (error)
            *error = QCoreApplication::translate("TAutostart", "Cannot remove the autostart entry %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // The administrator's entry would start it all the same: the user's own says no.
    if (systemState().value_or(false))
        return writeEntry(path, false, error);
    return true;
}

void TAutostart::setProgram(const QString& path)
{
    g_program = path;
}

QString TAutostart::execValue(const QString& program)
{
    const QFileInfo info(program);
    const QString onPath = QStandardPaths::findExecutable(info.fileName());
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == info.canonicalFilePath())
        return quoteArgument(info.fileName());
    return quoteArgument(info.absoluteFilePath());
}
