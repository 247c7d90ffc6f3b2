#pragma once
// Splits RTF bytes into tokens. Internal to the RTF reader.
//
// Every call consumes at least one byte or returns End, so a pass over the
// input is linear in its size whatever the bytes are. Runs of ordinary text
// come back as one token pointing into the input: nothing is copied.
#include <cstddef>
#include <cstdint>
#include <string_view>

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

class Lexer {
public:
    explicit Lexer(std::string_view input) noexcept : input_(input) {}

    Token next() noexcept;

    // Skips the data of \binN: N bytes, or what is left of the input.
    void skipBytes(std::int64_t count) noexcept;

    enum class SkipResult { Closed, EndOfInput };
    // Skips the rest of the current group, through its closing brace,
    // without interpreting it (\binN data is honoured so that braces in it do
    // not count), however deep the groups nested inside it.
    SkipResult skipGroup() noexcept;

private:
    std::string_view input_;
    std::size_t pos_ = 0;

    Token controlWord() noexcept;
    std::int32_t readParam(bool& has) noexcept;
};

} // namespace zindra::rtf::detail
