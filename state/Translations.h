#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

// The program's own translations: "translations" beside the program in a build tree, the
// package's data folder (../../share/vexloged-printer/translations from the program's folder)
// once installed. Only the program's own folders are read.
QString translationsFolder();

// Loads the catalogue "<name>_<language>.qm" of the locale from the folder into the translator;
// false when there is none for the locale or it cannot be read.
bool loadTranslation(
    QTranslator& translator, const QLocale& locale, const QString& name, const QString& folder);

// Loads the program's catalogue of the locale from the folder or, where none applies (C, POSIX,
// a language without one, or one that cannot be read), the texts as written with the forms of
// their plurals, so that a text with a count reads right at every count. False when neither loads.
bool loadProgramTranslation(QTranslator& translator, const QLocale& locale, const QString& folder);

// Installs Qt's own translations (its dialogs and messages) and the program's for the locale.
// A missing or unreadable catalogue leaves the texts as written in the program.
void installTranslations(const QLocale& locale = QLocale::system());
