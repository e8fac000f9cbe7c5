#pragma once

// C0 controls, DEL and the C1 controls (U+0080 to U+009F): the characters that can start a line
// or move a terminal, and what every "one line" cleaning of outside text replaces.
constexpr bool isControlCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}
