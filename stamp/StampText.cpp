/*
 * Supplies the font and the cleaned-up text that the stamp is measured and drawn with. The font
 * file is registered once, on first use, and both functions go through that one result, so
 * characters are checked against the same face that draws them.
 */
#include "StampText.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace {

struct Typeface {
    QString family;
    QString error;
};

// Registered once, whichever thread asks first; the font database locks itself.
const Typeface& typeface()
{
    // A failed load is kept like a good one: later calls get the same error and do not try the
    // file again.
    static const Typeface face = [] {
        const QString file = QString::fromLatin1(StampFontFile);
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            return Typeface { {},
                QCoreApplication::translate(
                    "Stamp", "the stamp's font %1 cannot be loaded (install fonts-dejavu-core)")
                    .arg(file) };
        return Typeface { families.first(), {} };
    }();
    return face;
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

}

QFont StampFont(int pixelSize, QString* error)
{
    const Typeface& face = typeface();
    if (error)
        *error = face.error;
    QFont font(face.family.isEmpty() ? QStringLiteral("DejaVu Sans") : face.family);
    // Without merging, a glyph lookup answers for this face alone, which StampPrintableText needs
    // to find the characters it lacks.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setKerning(false);
    font.setPixelSize(pixelSize);
    return font;
}

QString StampPrintableText(const QString& text)
{
    const QFontMetricsF metrics(StampFont(100));
    QString out;
    out.reserve(text.size());
    // Goes by whole code points, so a missing character stored as a surrogate pair becomes one
    // replacement, not two.
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (isControl(c))
            out += u' ';
        else if (c == u' ' || metrics.inFontUcs4(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += QChar::ReplacementCharacter;
    }
    return out;
}
