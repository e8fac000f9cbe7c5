#include "ContentScan.h"

#include <cstring>
#include <string_view>

namespace vxstamp {

namespace {

// An operator of up to four letters as a number, to switch on.
constexpr uint32_t opKey(std::string_view op)
{
    uint32_t v = 0;
    for (const char c : op)
        v = v << 8 | uint8_t(c);
    return v;
}

// Operators that need a fixed number of operands: given fewer, a reader drops the rest of the
// content after them.
int operandsOf(std::string_view op)
{
    if (op.size() > 3)
        return 0;
    constexpr auto k = [](std::string_view text) { return opKey(text); };
    switch (opKey(op)) {
    case k("c"):
    case k("cm"):
    case k("d1"):
    case k("Tm"):
        return 6;
    case k("K"):
    case k("k"):
    case k("re"):
    case k("v"):
    case k("y"):
        return 4;
    case k("RG"):
    case k("rg"):
    case k("\""):
        return 3;
    case k("BDC"):
    case k("d"):
    case k("d0"):
    case k("DP"):
    case k("l"):
    case k("m"):
    case k("Td"):
    case k("TD"):
    case k("Tf"):
        return 2;
    case k("BMC"):
    case k("CS"):
    case k("cs"):
    case k("Do"):
    case k("G"):
    case k("g"):
    case k("gs"):
    case k("i"):
    case k("j"):
    case k("J"):
    case k("M"):
    case k("MP"):
    case k("ri"):
    case k("sh"):
    case k("Tc"):
    case k("Tj"):
    case k("TJ"):
    case k("TL"):
    case k("Tr"):
    case k("Ts"):
    case k("Tw"):
    case k("Tz"):
    case k("w"):
    case k("'"):
        return 1;
    default:
        return 0;
    }
}

} // namespace

const std::array<ByteClass, 256>& byteClasses()
{
    static const std::array<ByteClass, 256> classes = [] {
        std::array<ByteClass, 256> c {};
        for (const char b : std::string_view(" \n\r\t\f\0", 6))
            c[uint8_t(b)] = Blank;
        for (const char b : std::string_view("()<>[]{}/%"))
            c[uint8_t(b)] = Delimiter;
        return c;
    }();
    return classes;
}

bool drawsInPlace(const std::string& joined)
{
    const std::array<ByteClass, 256>& cls = byteClasses();
    const char* p = joined.data();
    const char* const end = p + joined.size();
    int depth = 0, nesting = 0, operands = 0;
    bool inText = false;
    while (p < end) {
        const char c = *p;
        const ByteClass k = cls[uint8_t(c)];
        if (k == Blank) {
            ++p;
            continue;
        }
        if (k == Regular) {
            const char* start = p;
            while (p < end && cls[uint8_t(*p)] == Regular)
                ++p;
            if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
                operands += nesting == 0;
                continue;
            }
            const size_t length = size_t(p - start);
            const uint32_t op = length <= 4 ? opKey(std::string_view(start, length)) : 0;
            if (op == opKey("true") || (length == 4 && std::string_view(start, 4) == "null")
                || (length == 5 && std::string_view(start, 5) == "false")) {
                operands += nesting == 0;
                continue;
            }
            if (nesting > 0 || (length <= 3 && operands < operandsOf(std::string_view(start, length))))
                return false;
            operands = 0;
            switch (op) {
            case opKey("q"):
                ++depth;
                break;
            case opKey("Q"):
                if (--depth < 0)
                    return false;
                break;
            case opKey("BT"):
                if (inText)
                    return false;
                inText = true;
                break;
            case opKey("ET"):
                if (!inText)
                    return false;
                inText = false;
                break;
            case opKey("ID"): {
                // The image's bytes run to an EI between blanks.
                const std::string_view rest(p, size_t(end - p));
                for (size_t at = 1;; ++at) {
                    at = rest.find("EI", at);
                    if (at == std::string_view::npos)
                        return false;
                    if (cls[uint8_t(rest[at - 1])] == Blank
                        && (at + 2 == rest.size() || cls[uint8_t(rest[at + 2])] != Regular)) {
                        p += at + 2;
                        break;
                    }
                }
                break;
            }
            default:
                break;
            }
            continue;
        }
        switch (c) {
        case '%':
            while (p < end && *p != '\n' && *p != '\r')
                ++p;
            break;
        case '(': {
            int open = 0;
            for (; p < end; ++p) {
                if (*p == '\\')
                    ++p;
                else if (*p == '(')
                    ++open;
                else if (*p == ')' && --open == 0)
                    break;
            }
            if (p >= end)
                return false;
            ++p;
            operands += nesting == 0;
            break;
        }
        case '<':
            if (p + 1 < end && p[1] == '<') {
                p += 2;
                ++nesting;
            } else {
                p = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
                if (!p)
                    return false;
                ++p;
                operands += nesting == 0;
            }
            break;
        case '>':
            if (p + 1 >= end || p[1] != '>' || --nesting < 0)
                return false;
            p += 2;
            operands += nesting == 0;
            break;
        case '[':
            ++p;
            ++nesting;
            break;
        case ']':
            if (--nesting < 0)
                return false;
            ++p;
            operands += nesting == 0;
            break;
        case '/':
            ++p;
            while (p < end && cls[uint8_t(*p)] == Regular)
                ++p;
            operands += nesting == 0;
            break;
        default: // ) { }
            return false;
        }
    }
    return depth == 0 && nesting == 0 && !inText;
}

} // namespace vxstamp
