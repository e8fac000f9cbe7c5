#include "JsonTable.h"

#include "JsonValue.h"
#include "VexloError.h"

#include <QHash>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstring>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <utility>
#include <vector>

namespace {

using rapidjson::Value;

constexpr double kWholeLimit = 1e15; // whole numbers below this have at most 15 digits

bool keyEquals(const Value& key, const QByteArray& name)
{
    return key.GetStringLength() == rapidjson::SizeType(name.size())
        && std::memcmp(key.GetString(), name.constData(), std::size_t(name.size())) == 0;
}

QString valueKind(const Value& value)
{
    switch (value.GetType()) {
    case rapidjson::kNullType:
        return QStringLiteral("null");
    case rapidjson::kFalseType:
        return QStringLiteral("false");
    case rapidjson::kTrueType:
        return QStringLiteral("true");
    case rapidjson::kStringType:
        return QStringLiteral("a text");
    default:
        return QStringLiteral("a number");
    }
}

class Converter {
public:
    Converter(TFDMemTable& table, std::size_t textBytes)
        : m_table(table)
        , m_textBytes(textBytes)
    {
    }

    void convertArray(const Value& root)
    {
        // Nested arrays are flattened into the same table, walked with our own stack.
        std::vector<std::pair<const Value*, rapidjson::SizeType>> stack { { &root, 0 } };
        while (!stack.empty()) {
            auto& [array, index] = stack.back();
            if (index == array->Size()) {
                stack.pop_back();
                continue;
            }
            const Value& element = (*array)[index++];
            if (element.IsArray())
                stack.emplace_back(&element, 0);
            else if (element.IsObject())
                convertObject(element, root.Size());
            else
                convertScalar(element);
        }
    }

    void convertObject(const Value& object, std::size_t expectedRows)
    {
        if (object.MemberCount() == 0)
            return;
        if (!m_table.Active())
            makeColumns(object, expectedRows);
        m_table.LoadRow();
        const int columns = int(m_keys.size());
        bool sameShape = object.MemberCount() == rapidjson::SizeType(columns);
        for (int c = 0; sameShape && c < columns; ++c)
            sameShape = keyEquals(object.MemberBegin()[c].name, m_keys[std::size_t(c)].name);
        for (int c = 0; c < columns; ++c) {
            // With the first object's keys in its order every key is unique, so the member at the
            // column's place is the one the lookup would find.
            const Value* value = sameShape ? &object.MemberBegin()[c].value : find(object, c);
            if (value)
                setCell(c, *value, false);
        }
    }

    void convertScalar(const Value& value)
    {
        if (m_table.FieldCount() != 1)
            throw VexloError(
                QStringLiteral("The answer holds %1 where a row object was expected; it can go into a "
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
    };

    void makeColumns(const Value& object, std::size_t expectedRows)
    {
        QHash<QString, QString> folded;
        for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
            const QString name = QString::fromUtf8(m->name.GetString(), qsizetype(m->name.GetStringLength()));
            const QString fold = name.toCaseFolded();
            const auto seen = folded.constFind(fold);
            if (seen != folded.constEnd())
                throw VexloError(
                    QStringLiteral("The answer has the keys '%1' and '%2', which are the same when letter "
                                   "case is ignored; they cannot both be columns of a table.")
                        .arg(*seen, name));
            folded.insert(fold, name);
            const bool large = m->value.IsString() && m->value.GetStringLength() > TFDMemTable::TextSize
                && QString::fromUtf8(m->value.GetString(), qsizetype(m->value.GetStringLength())).size()
                    > TFDMemTable::TextSize;
            m_table.AddField(name, large ? TFieldType::ftBlob : TFieldType::ftString);
            m_keys.push_back({ name.toUtf8(), name.toLower().toUtf8() });
        }
        m_table.Open();
        m_table.LoadReserve(expectedRows, m_textBytes);
    }

    const Value* find(const Value& object, int column) const
    {
        const Key& key = m_keys[std::size_t(column)];
        for (const QByteArray* name : { &key.lower, &key.name }) {
            for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
                if (keyEquals(m->name, *name))
                    return &m->value;
            }
        }
        return nullptr;
    }

    void setCell(int column, const Value& value, bool nullAsText)
    {
        char digits[32];
        const char* text = "";
        std::size_t size = 0;
        QByteArray owned;
        switch (value.GetType()) {
        case rapidjson::kNullType:
            if (!nullAsText)
                return;
            text = "null";
            size = 4;
            break;
        case rapidjson::kFalseType:
            text = "false";
            size = 5;
            break;
        case rapidjson::kTrueType:
            text = "true";
            size = 4;
            break;
        case rapidjson::kStringType:
            text = value.GetString();
            size = value.GetStringLength();
            break;
        case rapidjson::kNumberType:
            if (value.IsInt64() && value.GetInt64() > -qint64(kWholeLimit)
                && value.GetInt64() < qint64(kWholeLimit)) {
                const auto result = std::to_chars(digits, digits + sizeof digits, value.GetInt64());
                text = digits;
                size = std::size_t(result.ptr - digits);
            } else {
                owned = JsonNumberText(value.GetDouble()).toUtf8();
                text = owned.constData();
                size = std::size_t(owned.size());
            }
            break;
        case rapidjson::kObjectType:
        case rapidjson::kArrayType:
            break;
        }
        if (m_table.FieldType(column) == TFieldType::ftBlob) {
            const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromRawData(text, qsizetype(size)));
            m_table.LoadBytes(column, bytes.constData(), std::size_t(bytes.size()));
        } else {
            m_table.LoadUtf8(column, text, size);
        }
    }

    TFDMemTable& m_table;
    std::size_t m_textBytes;
    std::vector<Key> m_keys;
};

} // namespace

std::unique_ptr<TFDMemTable> JsonToTable(const QString& json)
{
    return JsonToTableUtf8(json.toUtf8());
}

std::unique_ptr<TFDMemTable> JsonToTableUtf8(QByteArray utf8)
{
    auto table = std::make_unique<TFDMemTable>();
    // Parsed in place. The converter walks nested arrays with a stack of its own, so the answer
    // needs no nesting bound here: a deep one becomes rows like any other.
    JsonReadOptions options;
    options.maxDepth = 0;
    const JsonReading reading = ReadJsonInPlace(utf8.data(), options);
    if (!reading.document)
        throw VexloError(QStringLiteral("The service's answer is not valid JSON: %1 (at byte %2).")
                             .arg(QString::fromUtf8(rapidjson::GetParseError_En(reading.error)))
                             .arg(reading.errorOffset));
    const rapidjson::Document& document = *reading.document;
    Converter converter(*table, std::size_t(utf8.size()));
    if (document.IsArray())
        converter.convertArray(document);
    else if (document.IsObject())
        converter.convertObject(document, 1);
    else
        throw VexloError(QStringLiteral("The service's answer is neither a JSON object nor an array."));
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
