#pragma once

#include <QList>
#include <QSize>
#include <QString>

// What the main window remembers of one account's layout: its size and the column widths the
// user set. Kept with QSettings in the user's configuration folder, under a digest of the
// service and the account, so that the file names no account.
struct TAccountLayout {
    QSize windowSize; // invalid when none is remembered
    QList<int> columnWidths; // 0 where the grid sizes the column

    static QString accountKey(const QString& baseUrl, int company, int user);
    static QString settingsFile();
    static TAccountLayout load(const QString& account);
    // False when the settings could not be written.
    bool save(const QString& account) const;
};
