#pragma once
// Our single-byte code page, Windows-1252, in one place: its characters are
// ICU's, read from its converter once; decoding and encoding big texts go
// through tables made of them, many times faster than the converter itself.
// Every byte maps to a character (the five bytes Windows leaves unassigned
// map to the C1 controls of the same value), so any plain-text file reads and
// writes back unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/SharedLines.h"

namespace zindra::cp1252 {

// The UTF-8 form of every byte: the first length[b] bytes of bytes[b].
struct Utf8Table {
    std::array<std::array<char, 3>, 256> bytes;
    std::array<std::uint8_t, 256> length;
};
const Utf8Table& utf8Table() noexcept;

// The character of a byte, as a Unicode code point.
char32_t toUnicode(unsigned char byte) noexcept;
// The byte of a code point, or nothing when the code page cannot hold it.
std::optional<unsigned char> fromUnicode(char32_t codePoint) noexcept;

// Offset of the first byte >= 0x80, or npos for pure ASCII, which reads the
// same in the code page and in UTF-8 and so needs no decoding.
std::size_t firstNonAscii(std::string_view bytes) noexcept;

// The offset in utf8 of the first character the code page cannot hold (or of
// a byte that is not UTF-8), or npos when all fit: encode's verdict without
// the encoding.
std::size_t firstNotEncodable(std::string_view utf8) noexcept;

// Bytes in the code page to UTF-8.
std::string decode(std::string_view bytes);
// The same in the text's own buffer, which grows to the UTF-8 size; no new
// buffer when its capacity is enough. Saves a second copy of a big file.
void decodeInPlace(std::string& text);
void decodeInPlace(TextBytes& text);
// UTF-8 to bytes in the code page, appended to out. Returns the offset in
// utf8 of the first character the code page cannot hold (or of a byte that is
// not UTF-8), or npos when all fit (out is then complete).
std::size_t encode(std::string_view utf8, std::string& out);
// The same for lines each ended by '\n', which becomes CR LF, written at out,
// which has room for utf8.size() bytes, one more for each '\n', and 16 more.
// out moves past what was written.
std::size_t encodeLines(std::string_view utf8, char*& out);

} // namespace zindra::cp1252
