#include "Translations.h"

#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString kCatalogue = QStringLiteral("vexloged");
// Only the texts with a count, in the forms of the language they are written in.
const QString kSourcePlurals = QStringLiteral("vexloged_plurals.qm");

// Kept for the life of the application, which holds them by pointer.
template <typename Load> void install(Load load)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (load(*translator))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

QString translationsFolder()
{
    const QString beside = programFolder() + QStringLiteral("/translations");
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(programFolder() + QStringLiteral("/../../share/vexloged-printer/translations"));
}

bool loadTranslation(
    QTranslator& translator, const QLocale& locale, const QString& name, const QString& folder)
{
    // The C locale asks for the texts as written.
    if (locale.language() == QLocale::C)
        return false;
    return translator.load(locale, name, QStringLiteral("_"), folder);
}

bool loadProgramTranslation(QTranslator& translator, const QLocale& locale, const QString& folder)
{
    // The texts as written hold one form for every count ("%n impressão"): Qt takes the others
    // from a catalogue only, so the source language has one of its own.
    return loadTranslation(translator, locale, kCatalogue, folder)
        || translator.load(QDir(folder).filePath(kSourcePlurals));
}

void installTranslations(const QLocale& locale)
{
    install([&](QTranslator& translator) {
        return loadTranslation(
            translator, locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
    install([&](QTranslator& translator) {
        return loadProgramTranslation(translator, locale, translationsFolder());
    });
}
