#include "AppConfig.h"

#include "CodePage.h"
#include "ServiceAddress.h"
#include "StampTemplate.h"
#include "TrimText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

AppConfig& current()
{
    static AppConfig config;
    return config;
}

QString unquote(QString value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// A small INI reader: "[section]" headers, "key=value" lines, ';' or '#' comment lines.
// Section and key names ignore case. QSettings is not used because it turns values with
// commas into lists and treats '%' and '\' specially, which would alter passphrases.
QHash<QString, QString> parseIni(const QByteArray& bytes)
{
    QHash<QString, QString> values;
    QString section;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const auto lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = section + u'/' + line.left(eq).trimmed().toLower();
        if (!values.contains(key))
            values.insert(key, unquote(line.mid(eq + 1).trimmed()));
    }
    return values;
}

} // namespace

AppConfigResult loadAppConfig(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kConfigFileName));
    if (!QFileInfo::exists(path))
        return {
            std::nullopt,
            QCoreApplication::translate("AppConfig", "The configuration file \"%1\" was not found.").arg(path)
        };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { std::nullopt,
            QCoreApplication::translate("AppConfig", "The configuration file \"%1\" cannot be read: %2")
                .arg(path, file.errorString()) };
    const auto values = parseIni(file.readAll());

    AppConfig config;
    config.baseUrl = values.value(QStringLiteral("service/baseurl"));
    config.tokenCompany = values.value(QStringLiteral("service/tokencompany"));
    config.passphrase = values.value(QStringLiteral("settings/passphrase"));
    const QString codePage = values.value(QStringLiteral("settings/codepage"));
    if (!codePage.isEmpty())
        config.codePage = codePage;
    config.stamp = values.value(QStringLiteral("print/stamp"));
    config.watermark = values.value(QStringLiteral("print/watermark"));
    config.qr = values.value(QStringLiteral("print/qr"));
    const QString notificacoes = values.value(QStringLiteral("desktop/notificacoes")).toLower();
    config.notificacoes = notificacoes != u"0" && notificacoes != u"false";

    if (config.passphrase.isEmpty())
        return { std::nullopt,
            QCoreApplication::translate("AppConfig",
                "The configuration file \"%1\" has no Passphrase in its [settings] section; "
                "the remembered values cannot be enciphered without it.")
                .arg(path) };
    if (!isKnownCodePage(config.codePage))
        return { std::nullopt,
            QCoreApplication::translate("AppConfig",
                "The configuration file \"%1\" names the code page \"%2\", which this system does "
                "not know.")
                .arg(path, config.codePage) };
    // The settings file and its values are read byte for byte: a page of longer sequences would
    // load every remembered value wrong and say nothing.
    if (!isEightBitCodePage(config.codePage))
        return { std::nullopt,
            QCoreApplication::translate("AppConfig",
                "The configuration file \"%1\" names in its [settings] section the CodePage \"%2\", which "
                "is not an 8-bit code page (one character for every byte, such as WINDOWS-1252).")
                .arg(path, config.codePage) };
    // Caught here, a wrong address is not mistaken later for a wrong password at every sign-in.
    if (trimLowChars(config.baseUrl).isEmpty())
        return { std::nullopt,
            QCoreApplication::translate("AppConfig",
                "The configuration file \"%1\" has no BaseURL in its [service] section; the "
                "document service cannot be reached without it.")
                .arg(path) };
    if (!isUsableBaseUrl(config.baseUrl))
        return { std::nullopt,
            QCoreApplication::translate("AppConfig",
                "The configuration file \"%1\" has a BaseURL in its [service] section that is not "
                "an http:// or https:// address (such as http://server:9006); the document "
                "service cannot be reached with it.")
                .arg(path) };
    // A stamp that could not be expanded would refuse every print; better said once, at start-up.
    if (const QString fault = StampTemplateError(config.stamp); !fault.isEmpty())
        return { std::nullopt,
            QCoreApplication::translate("AppConfig",
                "The configuration file \"%1\" has a Stamp in its [print] section that cannot be "
                "used: %2.")
                .arg(path, fault) };
    if (config.watermark.contains(QChar::ReplacementCharacter))
        return { std::nullopt,
            QCoreApplication::translate("AppConfig",
                "The configuration file \"%1\" has a Watermark in its [print] section that is not "
                "UTF-8 text (save the file as UTF-8).")
                .arg(path) };
    if (const QString fault = StampAddressTemplateError(config.qr); !config.qr.isEmpty() && !fault.isEmpty())
        return { std::nullopt,
            QCoreApplication::translate("AppConfig",
                "The configuration file \"%1\" has a QR in its [print] section that cannot be used: %2.")
                .arg(path, fault) };
    return { config, {} };
}

void setAppConfig(const AppConfig& config)
{
    current() = config;
}

const AppConfig& appConfig()
{
    return current();
}
