#include "collection/SearchFold.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/Utf8.h"

namespace zindra::search {
namespace {

bool separatesWords(UChar32 c)
{
    return u_isUWhiteSpace(c) || u_charType(c) == U_CONTROL_CHAR;
}

// Letters that keep their own shape through every decomposition, and quotes
// that keyboards cannot type; c is already case-folded.
std::string_view plainForm(UChar32 c)
{
    switch (c) {
    case U'æ': return "ae";
    case U'œ': return "oe";
    case U'ø': return "o";
    case U'đ': return "d";
    case U'ł': return "l";
    case U'ħ': return "h";
    case U'ı': return "i";
    case U'‘': case U'’': case U'‚': case U'‛': case U'′': return "'";
    case U'“': case U'”': case U'„': case U'‟': return "\"";
    default: return {};
    }
}

// ICU's normalizers, made on first use. ICU guards the making with its own
// lock, which ThreadSanitizer cannot see in a library built without it: taken
// once behind a local static, the threads that fold at once visibly wait for
// the first of them.
struct Normalizers {
    const icu::Normalizer2* caseless = nullptr;
    const icu::Normalizer2* decomposed = nullptr;
    UErrorCode status = U_ZERO_ERROR;
};

const Normalizers& normalizers()
{
    static const Normalizers made = [] {
        Normalizers n;
        n.caseless = icu::Normalizer2::getNFKCCasefoldInstance(n.status);
        n.decomposed = icu::Normalizer2::getNFDInstance(n.status);
        return n;
    }();
    return made;
}

// The fold of one character, the slow way: through ICU's normalizers.
std::string foldWithIcu(UChar32 c)
{
    if (separatesWords(c))
        return " ";
    const Normalizers& icuForms = normalizers();
    UErrorCode status = icuForms.status;
    icu::UnicodeString text(c);
    if (U_SUCCESS(status))
        text = icuForms.decomposed->normalize(icuForms.caseless->normalize(text, status), status);
    if (U_FAILURE(status)) // no normalization data: case folding alone
        text = icu::UnicodeString(u_foldCase(c, U_FOLD_CASE_DEFAULT));

    std::string out;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 d = text.char32At(i);
        i += U16_LENGTH(d);
        const int8_t type = u_charType(d);
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK)
            continue;
        if (separatesWords(d))
            out += ' ';
        else if (const std::string_view plain = plainForm(d); !plain.empty())
            out += plain;
        else
            utf8::append(out, char32_t(d));
    }
    return out;
}

// The folds of 256 characters of the Basic Multilingual Plane that share
// their high byte, made the first time one of them is needed.
struct FoldBlock {
    std::array<std::uint32_t, 257> starts{};
    std::string text;

    std::string_view of(unsigned low) const
    {
        return std::string_view(text).substr(starts[low], starts[low + 1] - starts[low]);
    }
};

std::unique_ptr<FoldBlock> makeBlock(unsigned high)
{
    auto block = std::make_unique<FoldBlock>();
    for (unsigned low = 0; low < 256; ++low) {
        block->starts[low] = std::uint32_t(block->text.size());
        block->text += foldWithIcu(UChar32(high << 8 | low));
    }
    block->starts[256] = std::uint32_t(block->text.size());
    return block;
}

// Made once each, by whichever thread needs one first, and kept for the run.
std::array<std::atomic<const FoldBlock*>, 256> gBlocks{};

const FoldBlock& block(unsigned high)
{
    const FoldBlock* existing = gBlocks[high].load(std::memory_order_acquire);
    if (existing)
        return *existing;
    std::unique_ptr<FoldBlock> made = makeBlock(high);
    if (gBlocks[high].compare_exchange_strong(existing, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *existing; // another thread made it meanwhile
}

// ASCII folds by a rule simple enough to apply 16 bytes at a time: capitals
// to small letters, control characters to a space. The test checks it
// against ICU.
constexpr char foldAscii(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return char(c + ('a' - 'A'));
    if (c < 0x20 || c == 0x7F)
        return ' ';
    return char(c);
}

#if defined(__SSE2__)
// 16 ASCII bytes.
__m128i foldAscii16(__m128i v)
{
    const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)),
                                          _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
    v = _mm_add_epi8(v, _mm_and_si128(capital, _mm_set1_epi8('a' - 'A')));
    const __m128i control = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    return _mm_or_si128(_mm_andnot_si128(control, v), _mm_and_si128(control, _mm_set1_epi8(' ')));
}

bool isAscii16(const char* data, __m128i& v)
{
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    return _mm_movemask_epi8(v) == 0;
}
#endif

// Calls ascii(offset, count) for each run of ASCII bytes and other(offset,
// form, length) for each other character or stray byte, in order.
template <typename Ascii, typename Other>
void walk(std::string_view text, Ascii&& ascii, Other&& other)
{
    std::string scratch;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        std::size_t run = i;
#if defined(__SSE2__)
        __m128i v;
        while (run + 16 <= size && isAscii16(text.data() + run, v))
            run += 16;
#endif
        // Then 8 bytes at a time: titles and short lines end in such a tail.
        for (std::uint64_t word; run + 8 <= size; run += 8) {
            std::memcpy(&word, text.data() + run, 8);
            if (word & 0x8080808080808080u)
                break;
        }
        while (run < size && static_cast<unsigned char>(text[run]) < 0x80)
            ++run;
        if (run > i) {
            ascii(i, run - i);
            i = run;
            if (i == size)
                break;
        }
        // Two bytes, the Latin letters with accents, are the common case:
        // decoded here, the rest by the decoder.
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            const unsigned c = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            other(block(c >> 8).of(c & 0xFF));
            i += 2;
            continue;
        }
        std::size_t next = i;
        if (const std::optional<char32_t> c = utf8::next(text, next)) {
            other(foldedCharacter(*c, scratch));
            i = next;
        } else {
            other(text.substr(i, 1));
            ++i;
        }
    }
}

} // namespace

std::string_view foldedCharacter(char32_t c, std::string& scratch)
{
    if (c < 0x10000)
        return block(unsigned(c >> 8)).of(unsigned(c & 0xFF));
    scratch = foldWithIcu(UChar32(c));
    return scratch;
}

std::size_t foldedSize(std::string_view utf8)
{
    std::size_t size = 0;
    walk(
        utf8, [&](std::size_t, std::size_t count) { size += count; },
        [&](std::string_view form) { size += form.size(); });
    return size;
}

char* foldInto(char* out, std::string_view utf8)
{
    walk(
        utf8,
        [&](std::size_t from, std::size_t count) {
            const char* in = utf8.data() + from;
            const char* const end = in + count;
#if defined(__SSE2__)
            for (; in + 16 <= end; in += 16, out += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                 foldAscii16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
#endif
            for (; in < end; ++in)
                *out++ = foldAscii(static_cast<unsigned char>(*in));
        },
        [&](std::string_view form) {
            for (const char c : form) // a few bytes: no library call
                *out++ = c;
        });
    return out;
}

void appendFolded(std::string& out, std::string_view utf8)
{
    const std::size_t used = out.size();
    out.resize(used + foldedSize(utf8));
    foldInto(out.data() + used, utf8);
}

std::string folded(std::string_view utf8)
{
    std::string out;
    appendFolded(out, utf8);
    return out;
}

} // namespace zindra::search
