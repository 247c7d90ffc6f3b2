#pragma once
// Finding every place where a short needle occurs in a big text.
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zindra {

// Calls found(offset) for places where needle occurs in text, in order.
// found returns where to go on looking (past offset), so that a caller that
// wants one hit per line or per row skips the rest of it; returning
// text.size() or more ends the search.
//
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
    while (i + 16 <= last + 1) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + n - 1));
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastChar))));
        std::size_t resume = i + 16;
        while (mask) {
            const std::size_t at = i + std::size_t(std::countr_zero(mask));
            if (std::memcmp(data + at + 1, needle.data() + 1, n - 1) != 0) {
                mask &= mask - 1;
                continue;
            }
            const std::size_t next = found(at);
            if (next > last)
                return;
            if (next >= i + 16) {
                resume = next;
                break;
            }
            mask &= ~0u << (next - i); // the places before next are passed over
        }
        i = resume;
    }
#endif
    while (i <= last) {
        if (data[i] == needle.front() && std::memcmp(data + i + 1, needle.data() + 1, n - 1) == 0) {
            const std::size_t next = found(i);
            if (next > last)
                return;
            i = next;
        } else {
            ++i;
        }
    }
}

// Whether needle occurs in text; the empty needle occurs everywhere.
inline bool containsSubstring(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return true;
    bool found = false;
    forEachMatch(text, needle, [&](std::size_t) {
        found = true;
        return text.size();
    });
    return found;
}

} // namespace zindra
