#pragma once
// Splits RTF bytes into tokens. Internal to the RTF reader.
//
// Every call consumes at least one byte or returns End, so a pass over the
// input is linear in its size whatever the bytes are. Runs of ordinary text
// come back as one token pointing into the input: nothing is copied.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zindra::rtf::detail {

enum class TokenKind : std::uint8_t {
    End,
    GroupOpen,
    GroupClose,
    Word,      // \name or \nameN; text = name
    Symbol,    // \x for a non-letter x; symbol = x ('\n' for a backslash before CR or LF)
    HexByte,   // \'hh; byte = its value
    Text,      // printable ASCII and tabs
    HighBytes, // bytes 0x80-0xFF written as they are, in the document's code page
};

struct Token {
    TokenKind kind = TokenKind::End;
    bool hasParam = false;
    char symbol = 0;
    unsigned char byte = 0;
    std::int32_t param = 0; // clamped to the int32 range
    std::string_view text;
};

// Which of the sixteen bytes at p are not printable ASCII (tabs and line
// ends, high bytes, control characters) or are a backslash or a brace: one
// bit each, the lowest for p[0].
inline unsigned notPlainText16(const unsigned char* p) noexcept {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Compared as signed, the bytes from 0x80 up are below the space too.
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, _mm_set1_epi8('}')))));
    return static_cast<unsigned>(_mm_movemask_epi8(special));
#else
    unsigned mask = 0;
    for (unsigned k = 0; k < 16; ++k) {
        const unsigned char c = p[k];
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}') mask |= 1u << k;
    }
    return mask;
#endif
}

// Where the run of ordinary text (printable ASCII and tabs) that starts at
// pos ends: at a byte of another class, or at the end.
std::size_t endOfText(std::string_view input, std::size_t pos) noexcept;

class Lexer {
public:
    explicit Lexer(std::string_view input) noexcept : input_(input) {}

    Token next() noexcept;

    // The bytes not taken yet, and taking some of them: for a reader that
    // takes plain text faster than token by token.
    std::string_view rest() const noexcept { return input_.substr(pos_); }
    void advance(std::size_t bytes) noexcept { pos_ += bytes; }
    std::size_t position() const noexcept { return pos_; }
    std::string_view input() const noexcept { return input_; }
    void seek(std::size_t position) noexcept { pos_ = std::min(position, input_.size()); }
    // The input is the first part of a document: a token or a skip that
    // reaches its end is taken up again when the input is longer, and the
    // end gives an End token with no more meaning than that.
    void readFirstPart() noexcept { part_ = true; }
    bool readsFirstPart() const noexcept { return part_; }
    // The same bytes, and more after them.
    void extendTo(std::string_view input) noexcept {
        input_ = input;
        part_ = false;
    }
    // Whether a skip (or, in a first part, a token) was cut by the end of
    // the input: in a first part, what it took may go on past it.
    bool cutAtEnd() const noexcept { return cut_.has_value(); }

    // Skips the data of \binN: N bytes, or what is left of the input.
    void skipBytes(std::int64_t count) noexcept;

    enum class SkipResult { Closed, EndOfInput };
    // Skips the rest of the current group, through its closing brace,
    // without interpreting it (\binN data is honoured so that braces in it do
    // not count), however deep the groups nested inside it.
    SkipResult skipGroup() noexcept { return skipGroupFrom(0); }

    // Goes on with the skip cut by the end of the input, or goes back to
    // the token cut there, once the input is longer (extendTo): then reading
    // goes on, or the group skipped has closed, or the document has ended.
    enum class Resumed { Reading, GroupClosed, EndOfInput };
    Resumed resumeCut() noexcept;

private:
    std::string_view input_;
    std::size_t pos_ = 0;
    // What the end of the input cut: the place to take up again (the start
    // of a token that may go on), the binary data still to skip, and the
    // group being skipped, with the groups open inside it.
    struct Cut {
        std::size_t at;
        std::uint64_t bytesLeft;
        bool inGroup;
        std::size_t groupDepth;
    };
    std::optional<Cut> cut_;
    bool part_ = false;

    SkipResult skipGroupFrom(std::size_t depth) noexcept;

    Token controlWord() noexcept;
    std::int32_t readParam(bool& has) noexcept;
};

} // namespace zindra::rtf::detail
