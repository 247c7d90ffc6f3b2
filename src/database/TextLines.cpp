#include "database/TextLines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/LargePages.h"

namespace zindra {
namespace {

// Calls found(offset) for every CR and every LF in text, in order. Line ends
// are frequent (a line is some 40 bytes), so one pass that finds both beats a
// library search call per line end.
template <typename Found>
void forEachLineEndByte(const char* data, std::size_t size, Found&& found)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        auto mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
        while (mask) {
            found(i + std::size_t(std::countr_zero(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == '\n' || data[i] == '\r')
            found(i);
    }
}

// Calls found(offset) for every place where needle occurs in text, in order.
// A library search (memmem, Boyer-Moore) is several times slower on a short
// needle: this one tests 16 places at once for the needle's first and last
// characters and compares only where both are right.
template <typename Found>
void forEachMatch(std::string_view text, std::string_view needle, Found&& found)
{
    const std::size_t n = needle.size();
    if (n == 0 || n > text.size())
        return;
    const char* const data = text.data();
    const std::size_t last = text.size() - n; // the last place a match can start
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i lastChar = _mm_set1_epi8(needle.back());
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + n - 1));
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastChar))));
        while (mask) {
            const std::size_t at = i + std::size_t(std::countr_zero(mask));
            if (std::memcmp(data + at + 1, needle.data() + 1, n - 1) == 0)
                found(at);
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= last; ++i) {
        if (data[i] == needle.front() && std::memcmp(data + i + 1, needle.data() + 1, n - 1) == 0)
            found(i);
    }
}

} // namespace

TextLines TextLines::fromText(std::string text)
{
    TextLines lines;
    const char* const data = text.data();
    const std::size_t size = text.size();
    if (size == 0)
        return lines;

    // Every line but the first starts after a CR or a LF: sized once, for
    // every kind of line end.
    std::size_t breaks = 0;
    forEachLineEndByte(data, size, [&](std::size_t) { ++breaks; });
    lines.starts_.reserve(breaks + 1);
    adviseLargePages(lines.starts_);

    lines.starts_.push_back(0);
    std::size_t done = 0; // bytes before this are placed: the LF of a CR LF is skipped
    forEachLineEndByte(data, size, [&](std::size_t at) {
        if (at < done)
            return;
        done = at + (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1);
        if (done < size) // the empty piece after a final line end is no line
            lines.starts_.push_back(done);
    });
    lines.text_ = std::move(text);
    return lines;
}

std::string_view TextLines::line(std::size_t k) const noexcept
{
    if (k >= starts_.size())
        return {};
    const std::size_t start = starts_[k];
    std::size_t end = k + 1 < starts_.size() ? starts_[k + 1] : text_.size();
    // A line end is CR LF, CR or LF, and only ever the last thing in the piece.
    if (end > start && text_[end - 1] == '\n')
        --end;
    if (end > start && text_[end - 1] == '\r')
        --end;
    return std::string_view(text_).substr(start, end - start);
}

std::vector<std::size_t> TextLines::linesContaining(std::string_view needle) const
{
    std::vector<std::size_t> found;
    std::size_t line = 0;
    forEachMatch(text_, needle, [&](std::size_t offset) {
        if (!found.empty() && offset < (line + 1 < starts_.size() ? starts_[line + 1] : text_.size()))
            return; // the line is already listed
        // The line holding the match: the last one starting at or before it.
        line = std::size_t(std::upper_bound(starts_.begin() + std::ptrdiff_t(line), starts_.end(), offset)
                           - starts_.begin())
               - 1;
        found.push_back(line);
    });
    return found;
}

} // namespace zindra
