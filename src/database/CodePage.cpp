#include "database/CodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/Utf8.h"

namespace zindra::cp1252 {
namespace {

// Bytes 0x80..0x9F; the rest of the code page is Latin-1. The five bytes that
// Windows leaves unassigned keep the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The UTF-8 form of every byte, built once.
constexpr Utf8Table makeUtf8Table()
{
    Utf8Table table{};
    for (int b = 0; b < 256; ++b) {
        const char32_t c = b >= 0x80 && b < 0xA0 ? char32_t(kHigh[b - 0x80]) : char32_t(b);
        if (c < 0x80) {
            table.bytes[b] = {char(c), 0, 0};
            table.length[b] = 1;
        } else if (c < 0x800) {
            table.bytes[b] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F)), 0};
            table.length[b] = 2;
        } else {
            table.bytes[b] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            table.length[b] = 3;
        }
    }
    return table;
}
constexpr Utf8Table kUtf8 = makeUtf8Table();

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The byte in the code page of the character that begins at utf8[i] when it
// is one of U+00A0 to U+00FF (the accented letters, most of what is not
// ASCII in a collection), which the code page holds at the same value; 0 for
// any other character.
unsigned char latin1At(std::string_view utf8, std::size_t i) noexcept
{
    if (i + 1 >= utf8.size())
        return 0;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    if ((lead == 0xC2 && next >= 0xA0 && next <= 0xBF) || (lead == 0xC3 && next >= 0x80 && next <= 0xBF))
        return static_cast<unsigned char>(((lead & 0x03) << 6) | (next & 0x3F));
    return 0;
}

// How many bytes longer the UTF-8 form of bytes[from..] is than the bytes.
// Accented letters are rare: whole words of ASCII are passed over at once.
std::size_t extraUtf8Bytes(std::string_view bytes, std::size_t from) noexcept
{
    const char* const p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t extra = 0;
    std::size_t i = from;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (!(word & kHighBits)) {
                i += 8;
                continue;
            }
            for (const std::size_t end = i + 8; i < end; ++i)
                extra += kUtf8.length[static_cast<unsigned char>(p[i])] - 1u;
            continue;
        }
        extra += kUtf8.length[static_cast<unsigned char>(p[i])] - 1u;
        ++i;
    }
    return extra;
}

// Offset of the last byte >= 0x80 before `end`, or npos.
std::size_t lastNonAscii(const char* p, std::size_t end) noexcept
{
    std::size_t i = end;
    while (i % 8 != 0) {
        if (static_cast<unsigned char>(p[--i]) >= 0x80)
            return i;
    }
    while (i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i - 8, 8);
        if (word & kHighBits)
            break;
        i -= 8;
    }
    while (i > 0) {
        if (static_cast<unsigned char>(p[--i]) >= 0x80)
            return i;
    }
    return std::string_view::npos;
}

} // namespace

const Utf8Table& utf8Table() noexcept
{
    return kUtf8;
}

char32_t toUnicode(unsigned char byte) noexcept
{
    return byte >= 0x80 && byte < 0xA0 ? char32_t(kHigh[byte - 0x80]) : char32_t(byte);
}

namespace {

// The characters of bytes 0x80..0x9F in order of code point, with their bytes.
struct HighByte {
    char16_t codePoint;
    unsigned char byte;
};
constexpr std::array<HighByte, 32> kHighByCodePoint = [] {
    std::array<HighByte, 32> table{};
    for (std::size_t k = 0; k < kHigh.size(); ++k)
        table[k] = {kHigh[k], static_cast<unsigned char>(0x80 + k)};
    std::sort(table.begin(), table.end(), [](HighByte a, HighByte b) { return a.codePoint < b.codePoint; });
    return table;
}();

} // namespace

std::optional<unsigned char> fromUnicode(char32_t codePoint) noexcept
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    const auto found = std::lower_bound(kHighByCodePoint.begin(), kHighByCodePoint.end(), codePoint,
                                        [](HighByte h, char32_t c) { return h.codePoint < c; });
    if (found != kHighByCodePoint.end() && found->codePoint == codePoint)
        return found->byte;
    return std::nullopt;
}

std::size_t firstNonAscii(std::string_view bytes) noexcept
{
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & kHighBits)
            break;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return i;
    }
    return std::string_view::npos;
}

std::size_t firstNotEncodable(std::string_view utf8) noexcept
{
    std::size_t i = 0;
    for (;;) {
        const std::size_t high = firstNonAscii(utf8.substr(i));
        if (high == std::string_view::npos)
            return std::string_view::npos;
        i += high;
        if (latin1At(utf8, i)) {
            i += 2;
            continue;
        }
        const std::size_t at = i;
        const std::optional<char32_t> c = utf8::next(utf8, i);
        if (!c || !fromUnicode(*c))
            return at;
    }
}

namespace {

template <typename Text>
void decodeTextInPlace(Text& text)
{
    const std::size_t ascii = firstNonAscii(std::string_view(text.data(), text.size()));
    if (ascii == std::string_view::npos)
        return;
    const std::size_t size = text.size();
    text.resize(size + extraUtf8Bytes(std::string_view(text.data(), size), ascii));

    // From the end backwards, so that no byte is overwritten before it is read:
    // the write position stays at or past the read position, and meets it
    // once no non-ASCII byte is left in front.
    char* const p = text.data();
    std::size_t in = size;
    std::size_t out = text.size();
    while (out > in) {
        const std::size_t high = lastNonAscii(p, in); // exists while out > in
        const std::size_t run = in - high - 1;
        out -= run;
        std::memmove(p + out, p + high + 1, run);
        const auto b = static_cast<unsigned char>(p[high]);
        out -= kUtf8.length[b];
        std::memcpy(p + out, kUtf8.bytes[b].data(), kUtf8.length[b]);
        in = high;
    }
}

} // namespace

void decodeInPlace(std::string& text)
{
    decodeTextInPlace(text);
}

void decodeInPlace(TextBytes& text)
{
    decodeTextInPlace(text);
}

std::string decode(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() + extraUtf8Bytes(bytes, 0));
    text.assign(bytes);
    decodeInPlace(text);
    return text;
}

namespace {

// Plain ASCII, most of any text, is copied 16 bytes at a time; the rest byte
// by byte, each character as its byte in the code page, and with CrLf each
// '\n' as CR LF. out has room for that and 16 bytes more.
template <bool CrLf>
std::size_t encodeInto(std::string_view utf8, char*& out)
{
    const char* const data = utf8.data();
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        if (i + 16 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            unsigned special = unsigned(_mm_movemask_epi8(block));
            if constexpr (CrLf)
                special |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
            if (special == 0) {
                i += 16;
                out += 16;
                continue;
            }
            const int plain = std::countr_zero(special);
            i += std::size_t(plain);
            out += plain;
        }
#endif
        const auto byte = static_cast<unsigned char>(data[i]);
        if (CrLf && byte == '\n') {
            *out++ = '\r';
            *out++ = '\n';
            ++i;
        } else if (byte < 0x80) {
            *out++ = char(byte);
            ++i;
        } else if (const unsigned char latin1 = latin1At(utf8, i)) {
            *out++ = char(latin1);
            i += 2;
        } else {
            const std::size_t at = i;
            const std::optional<char32_t> c = utf8::next(utf8, i);
            const std::optional<unsigned char> encoded = c ? fromUnicode(*c) : std::nullopt;
            if (!encoded)
                return at;
            *out++ = char(*encoded);
        }
    }
    return std::string_view::npos;
}

} // namespace

std::size_t encode(std::string_view utf8, std::string& out)
{
    const std::size_t before = out.size();
    out.resize(before + utf8.size() + 16);
    char* end = out.data() + before;
    const std::size_t failed = encodeInto<false>(utf8, end);
    out.resize(std::size_t(end - out.data()));
    return failed;
}

std::size_t encodeLines(std::string_view utf8, char*& out)
{
    return encodeInto<true>(utf8, out);
}

} // namespace zindra::cp1252
