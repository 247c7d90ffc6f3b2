#include "database/TextLines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/LargePages.h"
#include "database/SubstringSearch.h"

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

// How many CRs and LFs text holds. Counted 16 bytes at a time in byte-sized
// counters, summed every 255 blocks before they overflow (std::popcount would
// be a library call on the baseline x86-64).
std::size_t countLineEndBytes(const char* data, std::size_t size)
{
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const auto total = [&](__m128i counters) {
        const __m128i sums = _mm_sad_epu8(counters, zero); // two 64-bit sums
        return std::size_t(_mm_cvtsi128_si64(sums)) + std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    };
    __m128i counters = zero;
    int blocks = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // A match is 0xFF, so subtracting it adds one.
        counters = _mm_sub_epi8(counters, _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
        if (++blocks == 255) {
            count += total(counters);
            counters = zero;
            blocks = 0;
        }
    }
    count += total(counters);
#endif
    for (; i < size; ++i)
        count += data[i] == '\n' || data[i] == '\r';
    return count;
}

} // namespace

TextLines TextLines::fromText(std::string text)
{
    TextLines lines;
    const std::size_t size = text.size();
    if (size == 0)
        return lines;
    auto shared = std::make_shared<SharedLines>();
    std::vector<std::size_t>& starts = shared->starts;

    // Every line but the first starts after a CR or a LF: sized once, for
    // every kind of line end.
    starts.reserve(countLineEndBytes(text.data(), size) + 1);
    adviseLargePages(starts);

    // Each line end becomes one '\n', in place: the lines move down by the
    // CRs dropped so far (not at all in a file of LF line ends).
    char* const data = text.data();
    std::size_t next = 0;  // where the next line starts in the text as read
    std::size_t write = 0; // where it goes
    forEachLineEndByte(data, size, [&](std::size_t at) {
        if (at < next)
            return; // the LF of a CR LF
        const std::size_t length = at - next;
        const std::size_t after = at + (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1);
        // Writing stays at or before `at`: the bytes still to be searched are untouched.
        if (write != next)
            std::memmove(data + write, data + next, length);
        starts.push_back(write);
        write += length;
        data[write++] = '\n';
        next = after;
    });
    if (next < size) { // a last line without a line end gets one
        const std::size_t length = size - next;
        if (write != next)
            std::memmove(data + write, data + next, length);
        starts.push_back(write);
        write += length;
        text.resize(write);
        text.push_back('\n');
    } else {
        text.resize(write);
    }
    shared->text = std::move(text);
    lines.lines_ = std::move(shared);
    return lines;
}

std::string_view TextLines::line(std::size_t k) const noexcept
{
    if (k >= count())
        return {};
    const std::vector<std::size_t>& starts = lines_->starts;
    const std::size_t start = starts[k];
    const std::size_t end = (k + 1 < starts.size() ? starts[k + 1] : lines_->text.size()) - 1;
    return std::string_view(lines_->text).substr(start, end - start);
}

LineList TextLines::share(std::size_t first, std::size_t count) const
{
    return LineList(lines_, first, count);
}

std::vector<std::size_t> TextLines::linesContaining(std::string_view needle) const
{
    std::vector<std::size_t> found;
    if (!lines_)
        return found;
    const std::string& text = lines_->text;
    const std::vector<std::size_t>& starts = lines_->starts;
    std::size_t line = 0;
    forEachMatch(text, needle, [&](std::size_t offset) {
        // The line holding the match: the last one starting at or before it.
        line = std::size_t(std::upper_bound(starts.begin() + std::ptrdiff_t(line), starts.end(), offset)
                           - starts.begin())
               - 1;
        found.push_back(line);
        // Once listed, the rest of the line need not be searched.
        return line + 1 < starts.size() ? starts[line + 1] : text.size();
    });
    return found;
}

} // namespace zindra
