#include "database/Utf8.h"

#include <cstdint>
#include <unicode/utf8.h>

namespace zindra::utf8 {

std::optional<char32_t> next(std::string_view text, std::size_t& i) noexcept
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

void append(std::string& out, char32_t c)
{
    char buffer[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, UChar32(c));
    out.append(buffer, std::size_t(length));
}

void appendWellFormed(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        if (next(text, i))
            out.append(text.substr(start, i - start));
        else {
            append(out, U'\uFFFD');
            ++i;
        }
    }
}

std::string_view prefix(std::string_view text, std::size_t characters) noexcept
{
    if (text.size() <= characters)
        return text; // a character is at least one byte
    std::size_t end = 0;
    for (std::size_t n = 0; n < characters && end < text.size(); ++n) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

std::string excerpt(std::string_view text, std::size_t characters)
{
    const std::string_view shown = prefix(text, characters);
    std::string out(shown);
    if (shown.size() < text.size())
        out += kCutMark;
    return out;
}

} // namespace zindra::utf8
