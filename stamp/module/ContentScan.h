#pragma once

// The lexer that judges a page's decoded content: a scan of its own, as every page of every job
// is read and a general tokenizer takes several times as long.

#include <array>
#include <cstdint>
#include <string>

namespace vxstamp {

// How the content's lexer sees a byte: part of a word or number, a blank, or a delimiter.
enum ByteClass : uint8_t { Regular, Blank, Delimiter };

// The table of byte classes, made on the first call: make it once before threads share it.
const std::array<ByteClass, 256>& byteClasses();

// Whether decoded content can be drawn in place, where no reader stops reading it at an error:
// every token is a number, an operand or an operator of the format as all readers take them,
// every operator has its operands, and it closes every q and text object it opens and no more. Content that does not is drawn as a form
// instead, which confines it. Safe from any thread once byteClasses() was made.
bool drawsInPlace(const std::string& joined);

} // namespace vxstamp
