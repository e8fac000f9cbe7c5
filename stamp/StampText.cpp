#include "StampText.h"

#include <QList>
#include <optional>

namespace {

// The characters that WinAnsi places at 0x80 to 0x9F; 0 where it has none.
// clang-format off
constexpr char32_t High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};
// clang-format on

std::optional<char> winAnsi(char32_t c)
{
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (High[i] != 0 && High[i] == c)
            return char(0x80 + i);
    return std::nullopt;
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

}

QString StampPrintableText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isControl(c)) {
            out += u' ';
        } else if (winAnsi(c)) {
            out += QString::fromUcs4(&c, 1);
        } else {
            // Compatibility decomposition, combining marks left out.
            QString base;
            bool whole = true;
            for (const char32_t part :
                QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD).toUcs4()) {
                if (QChar::category(part) == QChar::Mark_NonSpacing)
                    continue;
                if (!winAnsi(part) || isControl(part))
                    whole = false;
                base += QString::fromUcs4(&part, 1);
            }
            out += whole && !base.isEmpty() ? base : QStringLiteral("?");
        }
    }
    return out;
}

QByteArray StampWinAnsi(const QString& printable)
{
    QByteArray out;
    out.reserve(printable.size());
    for (const char32_t c : printable.toUcs4())
        out += winAnsi(c).value_or('?');
    return out;
}
