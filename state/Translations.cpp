#include "Translations.h"

#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString kCatalogue = QStringLiteral("vexloged");

// Kept for the life of the application, which holds them by pointer.
void install(const QLocale& locale, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (loadTranslation(*translator, locale, name, folder))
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

void installTranslations(const QLocale& locale)
{
    install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    install(locale, kCatalogue, translationsFolder());
}
