#pragma once
// Bytes of an RTF document (\'hh and 8-bit text) to UTF-8, in the code page
// that the document or the font in use names. Internal to the RTF reader.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct UConverter;

namespace zindra::rtf::detail {

// The Windows code page of an RTF font character set (\fcharsetN), or 0 when
// the character set names none of its own (ANSI, default, symbol, unknown).
int codePageOfCharset(int charset) noexcept;

// Appends c to out as UTF-8, except the C0 control characters other than the
// tab, and DEL, which are no text here. Surrogates come out as U+FFFD.
void appendCodePoint(std::string& out, char32_t c);

// The UTF-8 text of each byte of code page 1252, as ByteDecoder gives it: no
// text for the control characters that appendCodePoint leaves out.
struct ByteText {
    char utf8[3];
    std::uint8_t length;
};
const std::array<ByteText, 256>& cp1252Text() noexcept;

class ByteDecoder {
public:
    ByteDecoder() = default;
    // A copy opens its own converters when it needs them.
    ByteDecoder(const ByteDecoder&) noexcept {}
    ByteDecoder& operator=(const ByteDecoder&) = delete;
    ~ByteDecoder();

    // Decodes bytes in the given code page and appends them to out. Code page
    // 1252 comes from our own table, others from ICU; a code page that ICU
    // does not know is read as 1252.
    void decode(int codePage, std::string_view bytes, std::string& out);

private:
    UConverter* converter(int codePage);
    std::unordered_map<int, UConverter*> converters_;
};

} // namespace zindra::rtf::detail
