/*
 * Checks stamp templates and fills them with the values of one print. Both jobs go through walk(),
 * which splits a template into literal text and field names and hands each piece to a callback:
 * StampTemplateError() looks for unknown names, ExpandStamp() builds the line. The address check
 * runs the template check first, then expands the template with default fields and tests the
 * resulting URL.
 */
#include "StampTemplate.h"

#include "SafeText.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <optional>

namespace {

constexpr qsizetype MaxValueLength = 80;

QString oneLine(QString value)
{
    // Blanks are collapsed before the length is measured, so only what will be shown counts
    // towards the limit. A value of 81 characters keeps 79 and gains the ellipsis, 80 in all.
    value = replaceControlCharacters(std::move(value), u' ', LineSeparators::Replaced).simplified();
    if (value.size() > MaxValueLength) {
        value.truncate(MaxValueLength - 1);
        // A cut inside a surrogate pair would leave half a character at the end, so that half goes
        // too.
        if (value.back().isHighSurrogate())
            value.chop(1);
        value = value.trimmed() + QChar(0x2026);
    }
    return value;
}

// The value of a field by name; no value when the name is not a field.
std::optional<QString> valueOf(QStringView name, const StampFields& f)
{
    if (name == u"documento")
        return oneLine(f.documento);
    if (name == u"doc_id")
        return QString::number(f.docId);
    if (name == u"controle")
        return QString::number(f.controle);
    if (name == u"impressao")
        return QString::number(f.impressao);
    if (name == u"cota")
        return f.cota == 0 ? QStringLiteral("sem limite") : QString::number(f.cota);
    if (name == u"usuario")
        return oneLine(f.usuario);
    if (name == u"email")
        return oneLine(f.email);
    if (name == u"estacao")
        return oneLine(f.estacao);
    if (name == u"impressora")
        return oneLine(f.impressora);
    // An invalid date gives an empty value, not a missing one: StampTemplateError() passes default
    // fields, and a missing value would make it report {data} as unknown.
    if (name == u"data")
        return f.data.isValid()
            ? QLocale::c().toString(f.data.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"))
            : QString();
    if (name == u"id")
        return oneLine(f.id);
    return std::nullopt;
}

// Walks the template; calls literal(text) and field(name, position) in order. Returns the first
// fault, empty when there is none.
template<typename Literal, typename Field> QString walk(const QString& t, Literal literal, Field field)
{
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        // Doubled braces are tested before single ones, so "{{id}}" yields the literal text "{id}"
        // and no field.
        if (c == u'{' && i + 1 < t.size() && t[i + 1] == u'{') {
            literal(QStringLiteral("{"));
            i += 2;
        } else if (c == u'}' && i + 1 < t.size() && t[i + 1] == u'}') {
            literal(QStringLiteral("}"));
            i += 2;
        } else if (c == u'}') {
            return QCoreApplication::translate(
                "StampTemplate", "the \"}\" at character %1 closes no field (write \"}}\" for a brace)")
                .arg(i + 1);
        } else if (c == u'{') {
            // Another "{" ahead of the closing brace means the first was left open: "{a {id}" is
            // reported at character 1. Positions in messages count from 1, hence i + 1.
            const qsizetype end = t.indexOf(u'}', i + 1);
            const qsizetype nextOpen = t.indexOf(u'{', i + 1);
            if (end < 0 || (nextOpen >= 0 && nextOpen < end))
                return QCoreApplication::translate(
                    "StampTemplate", "the field opened at character %1 is not closed with \"}\"")
                    .arg(i + 1);
            field(t.mid(i + 1, end - i - 1), i + 1);
            i = end + 1;
        } else {
            // The current character is no brace here, so stop lies beyond i and the loop moves on.
            const qsizetype next = t.indexOf(QRegularExpression(QStringLiteral("[{}]")), i);
            const qsizetype stop = next < 0 ? t.size() : next;
            literal(t.mid(i, stop - i));
            i = stop;
        }
    }
    return QString();
}

} // namespace

// Repeats the names valueOf() tests. A field added there must be added here too, or the error
// message will not list it.
QStringList StampFieldNames()
{
    return { QStringLiteral("documento"), QStringLiteral("doc_id"), QStringLiteral("controle"),
        QStringLiteral("impressao"), QStringLiteral("cota"), QStringLiteral("usuario"),
        QStringLiteral("email"), QStringLiteral("estacao"), QStringLiteral("impressora"),
        QStringLiteral("data"), QStringLiteral("id") };
}

QString StampTemplateError(const QString& stampTemplate)
{
    // A file saved in another code page than UTF-8 reads with replacement characters.
    if (stampTemplate.contains(QChar::ReplacementCharacter))
        return QCoreApplication::translate("StampTemplate", "it is not UTF-8 text (save the file as UTF-8)");
    // Holds the message for the first unknown name only. A brace fault found by walk() takes
    // precedence over it.
    QString unknown;
    const StampFields none;
    const QString fault = walk(
        stampTemplate, [](const QString&) {},
        [&](const QString& name, qsizetype at) {
            if (unknown.isEmpty() && !valueOf(name, none))
                unknown = QCoreApplication::translate(
                    "StampTemplate", "{%1} at character %2 is not a field; the fields are {%3}")
                              .arg(name)
                              .arg(at)
                              .arg(StampFieldNames().join(QStringLiteral("}, {")));
        });
    return fault.isEmpty() ? unknown : fault;
}

QString ExpandStamp(const QString& stampTemplate, const StampFields& fields)
{
    return ExpandStamp(stampTemplate, fields, [](const QString& value) { return value; });
}

QString StampAddressTemplateError(const QString& addressTemplate)
{
    if (const QString fault = StampTemplateError(addressTemplate); !fault.isEmpty())
        return fault;
    const QUrl address(ExpandStamp(addressTemplate, StampFields()));
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != u"http" && scheme != u"https") || address.host().isEmpty())
        return QStringLiteral("it is not an http:// or https:// address");
    return {};
}

QString ExpandStamp(const QString& stampTemplate, const StampFields& fields,
    const std::function<QString(const QString&)>& encode)
{
    QString line;
    const QString fault = walk(
        stampTemplate, [&](const QString& text) { line += text; },
        [&](const QString& name, qsizetype) {
            // Only field values pass through encode; literal text and unknown names, put back in
            // their braces, do not.
            if (const auto value = valueOf(name, fields))
                line += encode(*value);
            else
                line += u'{' + name + u'}';
        });
    // walk() may have delivered pieces before it met a fault. That partial line is dropped and the
    // whole template returned, its whitespace collapsed.
    return fault.isEmpty() ? line : stampTemplate.simplified();
}
