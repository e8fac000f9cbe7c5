#include "JsonTable.h"

#include "JsonValue.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <algorithm>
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

// A value as the reader hands it over; text lives only as long as the reader's call.
struct JsonScalar {
    enum class Kind { Null, False, True, Text, Whole, Real, Nested };
    Kind kind = Kind::Null;
    const char* text = nullptr;
    std::size_t size = 0;
    std::int64_t whole = 0;
    double real = 0;
};

bool bytesEqual(const char* bytes, std::size_t size, const QByteArray& name)
{
    return size == std::size_t(name.size()) && std::memcmp(bytes, name.constData(), size) == 0;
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

// Puts row objects and lone values into the table, in the answer's order, as the reader hands
// them over. The first object with members is kept until it ends, since it makes the columns;
// in every later one each member goes straight to its cell.
//
// A row's cell takes the first member named as the column in lower case, else the first named
// exactly as the column. Each column's two names are looked up once per answer; a row with the
// first object's keys in its order finds each member at its own place without a search.
class Converter {
public:
    explicit Converter(TFDMemTable& table, std::size_t textBytes)
        : m_table(table)
        , m_textBytes(textBytes)
    {
    }

    void startObject()
    {
        m_position = 0;
        m_rowStarted = false;
    }

    // A member's key; its value comes next.
    void key(const char* name, std::size_t size)
    {
        if (!m_table.Active()) {
            m_firstKey = QByteArray(name, qsizetype(size));
            return;
        }
        const std::size_t position = m_position++;
        if (position < m_byPosition.size() && bytesEqual(name, size, m_lookup[m_byPosition[position]].key))
            m_targets = &m_lookup[m_byPosition[position]];
        else
            m_targets = find(name, size);
    }

    // The value of the member whose key came last: a scalar, or Nested for an object or array.
    void value(const JsonScalar& value)
    {
        if (!m_table.Active()) {
            m_first.push_back({ m_firstKey, value, {} });
            if (value.kind == JsonScalar::Kind::Text) {
                m_first.back().text = QByteArray(value.text, qsizetype(value.size));
                m_first.back().value.text = m_first.back().text.constData();
            }
            return;
        }
        if (!m_rowStarted) {
            m_table.LoadRow();
            std::fill(m_rank.begin(), m_rank.end(), 0);
            m_rowStarted = true;
        }
        if (!m_targets)
            return;
        for (const Target& target : m_targets->targets) {
            if (target.rank > m_rank[target.column]) {
                m_rank[target.column] = target.rank;
                setCell(target.column, value, false);
            }
        }
    }

    void endObject()
    {
        if (m_table.Active() || m_first.empty())
            return;
        makeColumns();
        m_table.LoadRow();
        // Its keys are unique, so each member is its own column's.
        for (std::size_t c = 0; c < m_first.size(); ++c)
            setCell(c, m_first[c].value, false);
        m_first = {};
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
    struct FirstMember {
        QByteArray key;
        JsonScalar value;
        QByteArray text; // the value's text, kept past the reader's call
    };
    // Where a member of that key goes: rank 2 for a column named so in lower case, 1 for a column
    // named so exactly (taken only while no lower-case member filled it).
    struct Target {
        std::size_t column;
        unsigned char rank;
    };
    struct KeyTargets {
        QByteArray key;
        std::vector<Target> targets;
    };

    void makeColumns()
    {
        QHash<QString, QString> folded;
        std::size_t rowText = 2; // the braces
        for (const FirstMember& member : m_first) {
            const QString name = QString::fromUtf8(member.key);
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
            m_blob.push_back(large);
            const std::size_t column = m_byPosition.size();
            m_byPosition.push_back(addTarget(name.toUtf8(), { column, 1 }));
            addTarget(name.toLower().toUtf8(), { column, 2 });
            rowText += std::size_t(member.key.size()) + 5; // "key":v,
        }
        // A lower-case name is the exact name too: it keeps the higher rank alone.
        for (KeyTargets& entry : m_lookup) {
            std::sort(entry.targets.begin(), entry.targets.end(), [](const Target& a, const Target& b) {
                return a.column != b.column ? a.column < b.column : a.rank > b.rank;
            });
            entry.targets.erase(std::unique(entry.targets.begin(), entry.targets.end(),
                                    [](const Target& a, const Target& b) { return a.column == b.column; }),
                entry.targets.end());
        }
        m_rank.assign(m_byPosition.size(), 0);
        m_table.Open();
        // The row count is not known before the end; a row holding every key takes at least
        // rowText bytes of the answer, which bounds it well enough to reserve once.
        m_table.LoadReserve(m_textBytes / rowText + 1, m_textBytes);
    }

    std::size_t addTarget(const QByteArray& key, Target target)
    {
        for (std::size_t i = 0; i < m_lookup.size(); ++i) {
            if (m_lookup[i].key == key) {
                m_lookup[i].targets.push_back(target);
                return i;
            }
        }
        m_lookup.push_back({ key, { target } });
        return m_lookup.size() - 1;
    }

    const KeyTargets* find(const char* key, std::size_t keySize) const
    {
        for (const KeyTargets& entry : m_lookup) {
            if (bytesEqual(key, keySize, entry.key))
                return &entry;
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
        if (!m_blob[column]) {
            m_table.LoadUtf8(int(column), text, size);
        } else {
            const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromRawData(text, qsizetype(size)));
            m_table.LoadBytes(int(column), bytes.constData(), std::size_t(bytes.size()));
        }
    }

    TFDMemTable& m_table;
    std::size_t m_textBytes;
    std::vector<FirstMember> m_first;
    QByteArray m_firstKey;
    std::vector<bool> m_blob; // per column: a large-object column, its text Base64
    std::vector<KeyTargets> m_lookup; // every column's exact and lower-case name
    std::vector<std::size_t> m_byPosition; // per column: its exact name in m_lookup
    std::vector<unsigned char> m_rank; // per column of the row being read: the rank that filled it
    std::size_t m_position = 0; // of the next member in its row
    const KeyTargets* m_targets = nullptr; // where the value of the last key goes
    bool m_rowStarted = false;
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
        // The key's text lives only until the next event; its value comes next.
        if (m_inRow && m_nested == 0)
            convert([this, name, size] { m_converter.key(name, size); });
        return true;
    }
    bool StartObject()
    {
        if (m_inRow)
            return enterNested();
        m_inRow = true;
        convert([this] { m_converter.startObject(); });
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        if (m_nested > 0) {
            --m_nested;
            return true;
        }
        m_inRow = false;
        convert([this] { m_converter.endObject(); });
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
            convert([this] { m_converter.value({ JsonScalar::Kind::Nested }); });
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
                convert([this, &value] { m_converter.value(value); });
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
    std::optional<VexloError> m_failure;
};

} // namespace

std::unique_ptr<TFDMemTable> JsonToTable(const QString& json)
{
    return JsonToTableUtf8(json.toUtf8());
}

std::unique_ptr<TFDMemTable> JsonToTableUtf8(const QByteArray& utf8)
{
    auto table = std::make_unique<TFDMemTable>();
    Converter converter(*table, std::size_t(utf8.size()));
    RowReader rows(converter);
    const rapidjson::ParseResult result = ReadJsonEvents(utf8.constData(), rows);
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
