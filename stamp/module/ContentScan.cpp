/*
 * Decides in one pass over a page's joined content whether it keeps to the format and ends in the
 * state it began in. Bytes are split by class into tokens, and operands are counted up to the next
 * operator, which must be known and have enough of them. Saved states, text objects and brackets
 * must balance. The first breach ends the scan with false. The class table is built on first use
 * and shared by later calls.
 */
#include "ContentScan.h"

#include <cstring>
#include <string_view>

namespace vxstamp {

namespace {

// An operator of up to four letters as a number, to switch on.
constexpr uint32_t opKey(std::string_view op)
{
    // The first letter ends up highest: "Tm" gives 0x54 << 8 | 0x6D = 0x546D. Four letters fill
    // the 32 bits; a fifth would push the first one out, so callers check the length beforehand.
    uint32_t v = 0;
    for (const char c : op)
        v = v << 8 | uint8_t(c);
    return v;
}

// The operands an operator needs: given fewer, a reader drops the rest of the content after
// them. -1 for what is no operator of the format (a reader skips it, or takes it as a sign of
// damage and stops).
int operandsOf(std::string_view op)
{
    if (op.size() > 3)
        return -1;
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
    case k("b"):
    case k("B"):
    case k("b*"):
    case k("B*"):
    case k("BI"):
    case k("BT"):
    case k("BX"):
    case k("EI"):
    case k("EMC"):
    case k("ET"):
    case k("EX"):
    case k("f"):
    case k("F"):
    case k("f*"):
    case k("h"):
    case k("ID"):
    case k("n"):
    case k("q"):
    case k("Q"):
    case k("s"):
    case k("S"):
    // The colour operators take as many operands as the current colour space has components, which
    // is not tracked here, so no minimum is set.
    case k("SC"):
    case k("sc"):
    case k("SCN"):
    case k("scn"):
    case k("T*"):
    case k("W"):
    case k("W*"):
        return 0;
    default:
        return -1;
    }
}

// Whether a token that starts as a number is one as every reader takes it: digits with at most
// one point, after an optional sign. Exponents ("1e-5") are not of the format, and readers split
// them into a number and an unknown operator.
bool plainNumber(std::string_view token)
{
    // The token must not be empty. "-.5" and "4." pass; "+." fails for want of a digit, "1.2.3" at
    // its second point and "1-2" at the inner sign.
    size_t i = token[0] == '+' || token[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < token.size(); ++i) {
        if (token[i] >= '0' && token[i] <= '9')
            digits = true;
        else if (token[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

} // namespace

const std::array<ByteClass, 256>& byteClasses()
{
    static const std::array<ByteClass, 256> classes = [] {
        std::array<ByteClass, 256> c {};
        // The length is given because the list ends in a NUL byte, which a view made from the bare
        // literal would stop at.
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
    // depth counts the q not yet undone by Q, nesting the arrays and dictionaries still open, and
    // operands the complete values since the last operator.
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
                if (!plainNumber(std::string_view(start, size_t(p - start))))
                    return false;
                // Values inside an array or dictionary are not counted; the whole container counts
                // once, when its outermost bracket closes. So "[(a) -20 (b)] TJ" has one operand.
                operands += nesting == 0;
                continue;
            }
            const size_t length = size_t(p - start);
            const uint32_t op = length <= 4 ? opKey(std::string_view(start, length)) : 0;
            // These words are operands though they look like operators, so they must be caught
            // before the lookup below, which would refuse them.
            if (op == opKey("true") || (length == 4 && std::string_view(start, 4) == "null")
                || (length == 5 && std::string_view(start, 5) == "false")) {
                operands += nesting == 0;
                continue;
            }
            // An operator inside an open array or dictionary is refused, as is one short of
            // operands: "1 0 0 1 5 cm" has five where six are needed. Surplus operands are let
            // through.
            const int needed = length <= 3 ? operandsOf(std::string_view(start, length)) : -1;
            if (nesting > 0 || needed < 0 || operands < needed)
                return false;
            operands = 0;
            switch (op) {
            case opKey("q"):
                ++depth;
                break;
            case opKey("Q"):
                // Checked at each Q and not just at the end: "Q q" sums to zero, yet its Q would
                // restore a state saved before this content.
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
                // Image bytes may hold "EI" by chance, so it counts only after a blank and before
                // the end or a byte that is not Regular. In " xEIy EI Q" the match at 2 follows
                // "x" and is passed over; the one at 6 is taken, and p moves on by 8, past the EI.
                // Starting at 1 keeps rest[at - 1] within the view.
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
            // Stops at the line end, which the main loop then skips as a blank. Brackets and
            // operators within the comment are thus never counted.
            while (p < end && *p != '\n' && *p != '\r')
                ++p;
            break;
        case '(': {
            int open = 0;
            // The opening parenthesis is counted by the loop itself, so "(a(b)c)" runs 1, 2, 1, 0
            // and stops at the last one. A backslash takes the next byte with it, so "\)" closes
            // nothing; as the very last byte it carries p beyond end, hence the >= below.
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
                // A hexadecimal string: what stands before the ">" is skipped unread, and one that
                // is never closed fails.
                p = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
                if (!p)
                    return false;
                ++p;
                operands += nesting == 0;
            }
            break;
        case '>':
            // A ">" reached here can only close a dictionary, since the one ending a hexadecimal
            // string is consumed with it. It must therefore be doubled and have something open to
            // close.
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
    // Empty content passes, as nothing was opened. Operands left over after the last operator do
    // not matter.
    return depth == 0 && nesting == 0 && !inText;
}

} // namespace vxstamp
