#pragma once
// UTF-8, the text of every entry in memory: one decoder and one encoder of
// single characters for the whole program, both ICU's.
#include <optional>
#include <string>
#include <string_view>

namespace zindra::utf8 {

// The character at text[i], moving i past it; nothing, and i unchanged, for
// an ill-formed sequence (overlong forms, surrogates, code points past
// U+10FFFF, stray or missing continuation bytes).
std::optional<char32_t> next(std::string_view text, std::size_t& i) noexcept;

// Appends the UTF-8 form of c, a Unicode scalar value.
void append(std::string& out, char32_t c);

// Appends text, each byte of it that is no part of a well-formed character
// replaced by U+FFFD.
void appendWellFormed(std::string& out, std::string_view text);

// The first `characters` characters of text, or all of it when it has no
// more. Never ends inside a character's bytes, even in ill-formed text.
std::string_view prefix(std::string_view text, std::size_t characters) noexcept;

// The mark after a text that is shown cut.
inline constexpr std::string_view kCutMark = "…";

// The first `characters` characters of text followed by the mark when there
// are more, else the whole text: for a place that must stay short.
std::string excerpt(std::string_view text, std::size_t characters);

} // namespace zindra::utf8
