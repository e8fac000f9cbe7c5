/*
 * Keeps one account's window size and column widths in a per-user INI file. accountKey() yields
 * the group name that load() and save() both take, so the two must be given the same key to meet.
 * Each call opens its own QSettings object, and nothing is held between calls.
 */
#include "AccountLayout.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <memory>

namespace {

std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vexloged"),
        QStringLiteral("vexloged-printer"));
}

bool isDefault(const TAccountLayout& layout)
{
    // A list of zeros counts as default just like an empty one, since 0 means the grid sizes the
    // column.
    for (const int width : layout.columnWidths)
        if (width > 0)
            return false;
    return !layout.windowSize.isValid();
}

} // namespace

QString TAccountLayout::accountKey(const QString& baseUrl, int company, int user)
{
    // The line breaks keep the fields apart: without them company 1 with user 23 and company 12
    // with user 3 would give the same digest.
    const QByteArray account
        = baseUrl.toUtf8() + '\n' + QByteArray::number(company) + '\n' + QByteArray::number(user);
    return QStringLiteral("account-")
        + QString::fromLatin1(QCryptographicHash::hash(account, QCryptographicHash::Sha256).toHex().left(32));
}

QString TAccountLayout::settingsFile()
{
    return settings()->fileName();
}

TAccountLayout TAccountLayout::load(const QString& account)
{
    const auto settingsFile = settings();
    QSettings& store = *settingsFile;
    store.beginGroup(account);
    TAccountLayout layout;
    const QSize size = store.value(QStringLiteral("windowSize")).toSize();
    if (size.isValid() && size.width() > 0 && size.height() > 0)
        layout.windowSize = size;
    // Text that is no number becomes 0, and so does a negative width, so "-5" loads as a column
    // the grid sizes.
    for (const QString& width : store.value(QStringLiteral("columnWidths")).toStringList())
        layout.columnWidths.append(qMax(0, width.toInt()));
    return layout;
}

bool TAccountLayout::save(const QString& account) const
{
    const auto settingsFile = settings();
    QSettings& store = *settingsFile;
    // Nothing set by the user, nothing written: a user who never changes the layout has no file.
    if (isDefault(*this) && !QFileInfo::exists(store.fileName()))
        return true;
    store.beginGroup(account);
    if (windowSize.isValid())
        store.setValue(QStringLiteral("windowSize"), windowSize);
    else
        store.remove(QStringLiteral("windowSize"));
    QStringList widths;
    for (const int width : columnWidths)
        widths.append(QString::number(width));
    store.setValue(QStringLiteral("columnWidths"), widths);
    store.endGroup();
    // Writes now rather than at destruction, so that the status read next covers this write.
    store.sync();
    return store.status() == QSettings::NoError;
}
