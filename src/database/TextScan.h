#pragma once
// Searches through big texts many bytes at a time for line ends. Shared by
// the ways a document's lines are found.
#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zindra::textscan {

// Calls found(offset) for every CR and every LF in [data, data + size), in
// order. Line ends are frequent (a line is some 40 bytes), so one pass that
// finds both beats a library search call per line end.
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

// How many bytes of [data, data + size) equal c or, when c2 is given, c2.
// Counted 16 bytes at a time in byte-sized counters, summed every 255 blocks
// before they overflow (std::popcount would be a library call on the
// baseline x86-64).
inline std::size_t countBytes(const char* data, std::size_t size, char c, char c2)
{
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(c);
    const __m128i second = _mm_set1_epi8(c2);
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
        counters = _mm_sub_epi8(counters, _mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second)));
        if (++blocks == 255) {
            count += total(counters);
            counters = zero;
            blocks = 0;
        }
    }
    count += total(counters);
#endif
    for (; i < size; ++i)
        count += data[i] == c || data[i] == c2;
    return count;
}

} // namespace zindra::textscan
