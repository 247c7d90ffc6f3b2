#pragma once
// UTF-8, the text of every entry in memory: one decoder and one encoder of
// single characters for the whole program, both ICU's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/utf8.h>

namespace zindra::utf8 {

// The character at text[i], moving i past it; nothing, and i unchanged, for
// an ill-formed sequence (overlong forms, surrogates, code points past
// U+10FFFF, stray or missing continuation bytes). Inline: loops over every
// character of a collection call it.
inline std::optional<char32_t> next(std::string_view text, std::size_t& i) noexcept
{
    if (i >= text.size())
        return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        ++i;
        return byte;
    }
    // ICU counts in 32-bit offsets: decode from a window that holds one
    // character at most, wherever it lies in a big text.
    const std::string_view window = text.substr(i, U8_MAX_LENGTH);
    std::int32_t at = 0;
    UChar32 c;
    U8_NEXT(window.data(), at, std::int32_t(window.size()), c);
    if (c < 0)
        return std::nullopt;
    i += std::size_t(at);
    return char32_t(c);
}

// Appends the UTF-8 form of c, a Unicode scalar value.
inline void append(std::string& out, char32_t c)
{
    char buffer[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, UChar32(c));
    out.append(buffer, std::size_t(length));
}

// Appends text, each byte of it that is no part of a well-formed character
// replaced by U+FFFD.
void appendWellFormed(std::string& out, std::string_view text);

// The offset of the first byte of text that is no part of a well-formed
// character, or npos when text is all UTF-8.
std::size_t firstIllFormed(std::string_view text) noexcept;

// The first `characters` characters of text, or all of it when it has no
// more. Never ends inside a character's bytes, even in ill-formed text.
std::string_view prefix(std::string_view text, std::size_t characters) noexcept;

// The mark after a text that is shown cut.
inline constexpr std::string_view kCutMark = "…";

// The first `characters` characters of text followed by the mark when there
// are more, else the whole text: for a place that must stay short.
std::string excerpt(std::string_view text, std::size_t characters);

} // namespace zindra::utf8
