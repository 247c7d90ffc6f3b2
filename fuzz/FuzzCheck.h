/*
 * Gives fuzz targets a check that aborts the process, a text view of their raw input bytes, and a
 * UTF-8 test over such a view.
 */
#pragma once
// A failed check is a crash to libFuzzer: it keeps the input and stops.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "database/Utf8.h"

// Unlike assert, it stays active under NDEBUG. The do/while makes it a single statement, usable in
// an unbraced if/else.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "check failed: %s at %s:%d\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// The view copies nothing, so it is valid only as long as data is.
inline std::string_view bytesOf(const unsigned char* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

inline bool isUtf8(std::string_view text)
{
    // The loop has no step of its own: next() moves i past each character. Empty text counts as
    // UTF-8.
    for (std::size_t i = 0; i < text.size();) {
        if (!zindra::utf8::next(text, i))
            return false;
    }
    return true;
}
