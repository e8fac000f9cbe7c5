#include "JsonTable.h"

#include "JsonValue.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <vector>

namespace {

constexpr double kWholeLimit = 1e15; // whole numbers below this have at most 15 digits

// A member's value as the reader hands it over; text points into the buffer read in place.
struct JsonScalar {
    enum class Kind { Null, False, True, Text, Whole, Real, Nested };
    Kind kind = Kind::Null;
    const char* text = nullptr;
    std::size_t size = 0;
    std::int64_t whole = 0;
    double real = 0;
};

struct JsonMember {
    const char* name;
    std::size_t nameSize;
    JsonScalar value;
};

using JsonObject = std::vector<JsonMember>;

bool keyEquals(const JsonMember& member, const QByteArray& name)
{
    return member.nameSize == std::size_t(name.size())
        && std::memcmp(member.name, name.constData(), member.nameSize) == 0;
}

QString valueKind(const JsonScalar& value)
{
    switch (value.kind) {
    case JsonScalar::Kind::Null:
        return QStringLiteral("null");
    case JsonScalar::Kind::False:
        return QStringLiteral("false");
    case JsonScalar::Kind::True:
        return QStringLiteral("true");
    case JsonScalar::Kind::Text:
        return QCoreApplication::translate("JsonTable", "a text");
    default:
        return QCoreApplication::translate("JsonTable", "a number");
    }
}

// Puts row objects and lone values into the table, in the answer's order.
class Converter {
public:
    Converter(TFDMemTable& table, std::size_t textBytes)
        : m_table(table)
        , m_textBytes(textBytes)
    {
    }

    void convertObject(const JsonObject& object)
    {
        if (object.empty())
            return;
        if (!m_table.Active())
            makeColumns(object);
        m_table.LoadRow();
        const std::size_t columns = m_keys.size();
        bool sameShape = object.size() == columns;
        for (std::size_t c = 0; sameShape && c < columns; ++c)
            sameShape = keyEquals(object[c], m_keys[c].name);
        for (std::size_t c = 0; c < columns; ++c) {
            // With the first object's keys in its order every key is unique, so the member at the
            // column's place is the one the lookup would find.
            const JsonScalar* value = sameShape ? &object[c].value : find(object, c);
            if (value)
                setCell(c, *value, false);
        }
    }

    void convertScalar(const JsonScalar& value)
    {
        if (m_table.FieldCount() != 1)
            throw VexloError(QCoreApplication::translate("JsonTable",
                "The answer holds %1 where a row object was expected; it can go into a "
                "table of exactly one column, and this one has %2.")
                                 .arg(valueKind(value))
                                 .arg(m_table.FieldCount()));
        m_table.LoadRow();
        setCell(0, value, true);
    }

    void finish()
    {
        if (m_table.Active())
            m_table.LoadFinish();
    }

private:
    struct Key {
        QByteArray name;
        QByteArray lower;
        bool blob;
    };

    void makeColumns(const JsonObject& object)
    {
        QHash<QString, QString> folded;
        std::size_t rowText = 2; // the braces
        for (const JsonMember& member : object) {
            const QString name = QString::fromUtf8(member.name, qsizetype(member.nameSize));
            const QString fold = name.toCaseFolded();
            const auto seen = folded.constFind(fold);
            if (seen != folded.constEnd())
                throw VexloError(QCoreApplication::translate("JsonTable",
                    "The answer has the keys '%1' and '%2', which are the same when letter "
                    "case is ignored; they cannot both be columns of a table.")
                                     .arg(*seen, name));
            folded.insert(fold, name);
            const JsonScalar& value = member.value;
            const bool large = value.kind == JsonScalar::Kind::Text && value.size > TFDMemTable::TextSize
                && QString::fromUtf8(value.text, qsizetype(value.size)).size() > TFDMemTable::TextSize;
            m_table.AddField(name, large ? TFieldType::ftBlob : TFieldType::ftString);
            m_keys.push_back({ name.toUtf8(), name.toLower().toUtf8(), large });
            rowText += member.nameSize + 5; // "key":v,
        }
        m_table.Open();
        // The row count is not known before the end; a row holding every key takes at least
        // rowText bytes of the answer, which bounds it well enough to reserve once.
        m_table.LoadReserve(m_textBytes / rowText + 1, m_textBytes);
    }

    const JsonScalar* find(const JsonObject& object, std::size_t column) const
    {
        const Key& key = m_keys[column];
        for (const QByteArray* name : { &key.lower, &key.name }) {
            for (const JsonMember& member : object) {
                if (keyEquals(member, *name))
                    return &member.value;
            }
        }
        return nullptr;
    }

    void setCell(std::size_t column, const JsonScalar& value, bool nullAsText)
    {
        char digits[32];
        const char* text = "";
        std::size_t size = 0;
        QByteArray owned;
        switch (value.kind) {
        case JsonScalar::Kind::Null:
            if (!nullAsText)
                return;
            text = "null";
            size = 4;
            break;
        case JsonScalar::Kind::False:
            text = "false";
            size = 5;
            break;
        case JsonScalar::Kind::True:
            text = "true";
            size = 4;
            break;
        case JsonScalar::Kind::Text:
            text = value.text;
            size = value.size;
            break;
        case JsonScalar::Kind::Whole:
            if (value.whole > -qint64(kWholeLimit) && value.whole < qint64(kWholeLimit)) {
                const auto result = std::to_chars(digits, digits + sizeof digits, value.whole);
                text = digits;
                size = std::size_t(result.ptr - digits);
            } else {
                owned = JsonNumberText(double(value.whole)).toUtf8();
                text = owned.constData();
                size = std::size_t(owned.size());
            }
            break;
        case JsonScalar::Kind::Real:
            owned = JsonNumberText(value.real).toUtf8();
            text = owned.constData();
            size = std::size_t(owned.size());
            break;
        case JsonScalar::Kind::Nested:
            break;
        }
        if (!m_keys[column].blob) {
            m_table.LoadUtf8(int(column), text, size);
        } else {
            const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromRawData(text, qsizetype(size)));
            m_table.LoadBytes(int(column), bytes.constData(), std::size_t(bytes.size()));
        }
    }

    TFDMemTable& m_table;
    std::size_t m_textBytes;
    std::vector<Key> m_keys;
};

// RapidJSON's reading events turned into rows as they come: no document of the whole answer is
// built beside the table. Objects in the outer arrays (however deeply nested) are rows, their
// members the cells; values nested inside a member are skipped. A conversion failure is kept and
// raised only after the whole text has proved to be JSON, so a broken answer reads as broken.
class RowReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RowReader> {
public:
    explicit RowReader(Converter& converter)
        : m_converter(converter)
    {
    }

    bool scalarRoot() const { return m_scalarRoot; }
    const std::optional<VexloError>& failure() const { return m_failure; }

    bool Null() { return scalar({}); }
    bool Bool(bool b) { return scalar({ b ? JsonScalar::Kind::True : JsonScalar::Kind::False }); }
    bool Int(int i) { return whole(i); }
    bool Uint(unsigned u) { return whole(u); }
    bool Int64(std::int64_t i) { return whole(i); }
    bool Uint64(std::uint64_t u)
    {
        if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return whole(std::int64_t(u));
        return Double(double(u));
    }
    bool Double(double d)
    {
        JsonScalar value { JsonScalar::Kind::Real };
        value.real = d;
        return scalar(value);
    }
    bool String(const char* text, rapidjson::SizeType size, bool)
    {
        return scalar({ JsonScalar::Kind::Text, text, size });
    }
    bool Key(const char* name, rapidjson::SizeType size, bool)
    {
        if (m_inRow && m_nested == 0) {
            m_key = name;
            m_keySize = size;
        }
        return true;
    }
    bool StartObject()
    {
        if (m_inRow)
            return enterNested();
        m_inRow = true;
        m_row.clear();
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        if (m_nested > 0) {
            --m_nested;
            return true;
        }
        m_inRow = false;
        convert([this] { m_converter.convertObject(m_row); });
        return true;
    }
    bool StartArray()
    {
        if (m_inRow)
            return enterNested();
        ++m_arrays;
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        if (m_nested > 0)
            --m_nested;
        else
            --m_arrays;
        return true;
    }

private:
    bool enterNested()
    {
        if (m_nested++ == 0)
            m_row.push_back({ m_key, m_keySize, { JsonScalar::Kind::Nested } });
        return true;
    }

    bool whole(std::int64_t i)
    {
        JsonScalar value { JsonScalar::Kind::Whole };
        value.whole = i;
        return scalar(value);
    }

    bool scalar(const JsonScalar& value)
    {
        if (m_inRow) {
            if (m_nested == 0)
                m_row.push_back({ m_key, m_keySize, value });
        } else if (m_arrays == 0) {
            m_scalarRoot = true;
        } else {
            convert([this, &value] { m_converter.convertScalar(value); });
        }
        return true;
    }

    template<typename Step> void convert(Step step)
    {
        if (m_failure)
            return;
        try {
            step();
        } catch (const VexloError& error) {
            m_failure = error;
        }
    }

    Converter& m_converter;
    std::size_t m_arrays = 0; // open arrays around rows
    bool m_inRow = false;
    std::size_t m_nested = 0; // open arrays and objects inside the current row's member
    bool m_scalarRoot = false;
    const char* m_key = nullptr;
    std::size_t m_keySize = 0;
    JsonObject m_row;
    std::optional<VexloError> m_failure;
};

} // namespace

std::unique_ptr<TFDMemTable> JsonToTable(const QString& json)
{
    return JsonToTableUtf8(json.toUtf8());
}

std::unique_ptr<TFDMemTable> JsonToTableUtf8(QByteArray utf8)
{
    auto table = std::make_unique<TFDMemTable>();
    Converter converter(*table, std::size_t(utf8.size()));
    RowReader rows(converter);
    const rapidjson::ParseResult result = ReadJsonEventsInPlace(utf8.data(), rows);
    if (result.IsError())
        throw VexloError(QCoreApplication::translate(
            "JsonTable", "The service's answer is not valid JSON: %1 (at byte %2).")
                             .arg(QString::fromUtf8(rapidjson::GetParseError_En(result.Code())))
                             .arg(result.Offset()));
    if (rows.failure())
        throw *rows.failure();
    if (rows.scalarRoot())
        throw VexloError(QCoreApplication::translate(
            "JsonTable", "The service's answer is neither a JSON object nor an array."));
    converter.finish();
    return table;
}

QString JsonNumberText(double value)
{
    if (std::trunc(value) == value && std::fabs(value) < kWholeLimit)
        return QString::number(qint64(value));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    // "1.5E+20" and "1E-05" are written "1.5E20" and "1E-5".
    QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(u'E');
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(u'-');
        if (negative || exponent.startsWith(u'+'))
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = text.left(e + 1) + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(u'.', point);
    return text;
}

void appendJsonString(QString& out, const QString& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    out.append(u'"');
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
        case u'\\':
        case u'/':
            out.append(u'\\').append(ch);
            continue;
        case u'\b':
            out.append(QLatin1String("\\b"));
            continue;
        case u'\t':
            out.append(QLatin1String("\\t"));
            continue;
        case u'\n':
            out.append(QLatin1String("\\n"));
            continue;
        case u'\f':
            out.append(QLatin1String("\\f"));
            continue;
        case u'\r':
            out.append(QLatin1String("\\r"));
            continue;
        default:
            break;
        }
        if (c < 0x20 || c >= 0x20AC) {
            const char escape[]
                = { '\\', 'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF], hex[c & 0xF] };
            out.append(QLatin1String(escape, 6));
        } else {
            out.append(ch);
        }
    }
    out.append(u'"');
}

QString TableToJson(const TFDMemTable& table)
{
    QString out(QStringLiteral("["));
    for (int row = 0; row < table.RecordCount(); ++row) {
        if (row > 0)
            out.append(u',');
        out.append(u'{');
        for (int column = 0; column < table.FieldCount(); ++column) {
            if (column > 0)
                out.append(u',');
            appendJsonString(out, table.FieldName(column));
            out.append(u':');
            if (table.FieldType(column) == TFieldType::ftBlob)
                appendJsonString(out, QString::fromLatin1(table.CellBytes(row, column).toBase64()));
            else if (table.IsNull(row, column))
                out.append(QLatin1String("null"));
            else
                appendJsonString(out, table.CellText(row, column));
        }
        out.append(u'}');
    }
    out.append(u']');
    return out;
}
