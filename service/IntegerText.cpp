#include "IntegerText.h"

#include "DecimalText.h"

#include <QVarLengthArray>
#include <limits>

std::optional<int> parseInteger(const QString& text)
{
    // Only ASCII can be a digit or a sign; any other character becomes a byte that is neither.
    QVarLengthArray<char, 32> bytes(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[i] = c < 0x80 ? char(c) : '?';
    }
    const auto value = parseDecimal(std::string_view(bytes.data(), std::size_t(bytes.size())),
        std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), PlusSign::Accepted);
    if (!value)
        return std::nullopt;
    return int(*value);
}
