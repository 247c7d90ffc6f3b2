#include "database/CodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/Utf8.h"

namespace zindra::cp1252 {
namespace {

// The code page's characters, as ICU's converter has them (it keeps the five
// bytes Windows leaves unassigned as the C1 controls of the same value), read
// once: the UTF-8 form of every byte, and the bytes from 0x80 up by character.
struct HighByte {
    char32_t codePoint;
    unsigned char byte;
};
struct Tables {
    std::array<char32_t, 256> unicode{};
    Utf8Table utf8{};
    std::array<HighByte, 128> byCodePoint{};
};

Tables makeTables()
{
    char bytes[256];
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    UChar units[256];
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("windows-1252", &status),
                                                                        &ucnv_close);
    const int32_t length = U_SUCCESS(status) ? ucnv_toUChars(converter.get(), units, 256, bytes, 256, &status) : 0;
    // Every byte is one character of the Basic Multilingual Plane. ICU's own
    // data holds this converter: without it nothing here could be read.
    if (U_FAILURE(status) || length != 256)
        std::abort();
    Tables tables;
    for (int b = 0; b < 256; ++b) {
        tables.unicode[b] = units[b];
        std::int32_t size = 0;
        U8_APPEND_UNSAFE(tables.utf8.bytes[b].data(), size, UChar32(units[b]));
        tables.utf8.length[b] = std::uint8_t(size);
        if (b >= 0x80)
            tables.byCodePoint[b - 0x80] = {units[b], static_cast<unsigned char>(b)};
    }
    std::sort(tables.byCodePoint.begin(), tables.byCodePoint.end(),
              [](HighByte a, HighByte b) { return a.codePoint < b.codePoint; });
    return tables;
}

const Tables& tables()
{
    static const Tables made = makeTables();
    return made;
}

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
    const Utf8Table& utf8 = tables().utf8;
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
                extra += utf8.length[static_cast<unsigned char>(p[i])] - 1u;
            continue;
        }
        extra += utf8.length[static_cast<unsigned char>(p[i])] - 1u;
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
    return tables().utf8;
}

char32_t toUnicode(unsigned char byte) noexcept
{
    return tables().unicode[byte];
}

std::optional<unsigned char> fromUnicode(char32_t codePoint) noexcept
{
    // The bytes below 0x80 are ASCII, and the code page holds no other character below 0x80.
    if (codePoint < 0x80)
        return static_cast<unsigned char>(codePoint);
    const std::array<HighByte, 128>& high = tables().byCodePoint;
    const auto found = std::lower_bound(high.begin(), high.end(), codePoint,
                                        [](HighByte h, char32_t c) { return h.codePoint < c; });
    if (found != high.end() && found->codePoint == codePoint)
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
    const Utf8Table& utf8 = tables().utf8;
    char* const p = text.data();
    std::size_t in = size;
    std::size_t out = text.size();
    while (out > in) {
        const std::size_t high = lastNonAscii(p, in); // exists while out > in
        const std::size_t run = in - high - 1;
        out -= run;
        std::memmove(p + out, p + high + 1, run);
        const auto b = static_cast<unsigned char>(p[high]);
        out -= utf8.length[b];
        std::memcpy(p + out, utf8.bytes[b].data(), utf8.length[b]);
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
