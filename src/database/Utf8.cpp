/*
 * Repairs, checks and cuts UTF-8 text; repair and check decode with next(), while cutting looks
 * only at byte patterns, so ill-formed text can be cut too.
 */
#include "database/Utf8.h"

namespace zindra::utf8 {

void appendWellFormed(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        if (next(text, i))
            out.append(text.substr(start, i - start));
        else {
            append(out, U'\uFFFD');
            // next() leaves i unchanged on failure, so without this step the loop would never end;
            // each bad byte gets its own mark.
            ++i;
        }
    }
}

std::size_t firstIllFormed(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();) {
        if (!next(text, i))
            return i;
    }
    return std::string_view::npos;
}

std::string_view prefix(std::string_view text, std::size_t characters) noexcept
{
    if (text.size() <= characters)
        return text; // a character is at least one byte
    std::size_t end = 0;
    for (std::size_t n = 0; n < characters && end < text.size(); ++n) {
        ++end;
        // Continuation bytes look like 10xxxxxx: for one character of "é!" (C3 A9 21), end passes
        // C3, then A9, and stops at 2.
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
