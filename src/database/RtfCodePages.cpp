/*
 * Turns runs of bytes in a numbered code page into UTF-8. Page 1252, and a page that ICU cannot
 * open, go through a table with the finished text of each byte; other pages go through an ICU
 * converter that is opened on first use and kept for later calls. Both ways share one filter for
 * control characters and surrogates. Decoding changes the kept converters without a lock, so
 * threads must not share a decoder.
 */
#include "database/RtfCodePages.h"

#include <string>
#include <iterator>

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "database/CodePage.h"
#include "database/Utf8.h"

namespace zindra::rtf::detail {

int codePageOfCharset(int charset) noexcept {
    switch (charset) {
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GB 2312
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Eastern European
    case 255: return 437;   // OEM
    default: return 0;
    }
}

void appendCodePoint(std::string& out, char32_t c) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    utf8::append(out, c);
}

const std::array<ByteText, 256>& cp1252Text() noexcept {
    static const std::array<ByteText, 256> table = [] {
        std::array<ByteText, 256> t{};
        for (int b = 0; b < 256; ++b) {
            std::string utf8;
            appendCodePoint(utf8, cp1252::toUnicode(static_cast<unsigned char>(b)));
            // Three bytes are enough for this page: 0x80, the euro sign, becomes E2 82 AC with
            // length 3. No terminating zero is stored, so readers must go by length.
            utf8.copy(t[b].utf8, sizeof t[b].utf8);
            t[b].length = static_cast<std::uint8_t>(utf8.size());
        }
        return t;
    }();
    return table;
}

ByteDecoder::~ByteDecoder() {
    for (auto& [codePage, converter] : converters_)
        if (converter) ucnv_close(converter);
}

UConverter* ByteDecoder::converter(int codePage) {
    auto found = converters_.find(codePage);
    if (found != converters_.end()) return found->second;
    UConverter* opened = nullptr;
    const std::string number = std::to_string(codePage);
    // Page 1251 is tried as windows-1251, cp1251 and ibm-1251, in that order.
    const std::string names[] = {codePage == 65001 ? "UTF-8" : codePage == 10000 ? "macintosh" : "windows-" + number,
                                 "cp" + number, "ibm-" + number};
    for (const auto& name : names) {
        UErrorCode status = U_ZERO_ERROR;
        opened = ucnv_open(name.c_str(), &status);
        if (U_SUCCESS(status) && opened) break;
        if (opened) ucnv_close(opened);
        opened = nullptr;
    }
    // A failure is stored too, as null, so an unknown page is tried only once. The map owns the
    // converter and the destructor closes it.
    converters_.emplace(codePage, opened);
    return opened;
}

void ByteDecoder::decode(int codePage, std::string_view bytes, std::string& out) {
    UConverter* icu = codePage == 1252 ? nullptr : converter(codePage);
    if (!icu) {
        const auto& table = cp1252Text();
        for (unsigned char b : bytes) out.append(table[b].utf8, table[b].length);
        return;
    }
    // Streamed in slices so that no buffer grows with the input.
    ucnv_reset(icu);
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    UChar units[1024];
    std::int32_t kept = 0; // a lead surrogate left over from the previous slice
    for (;;) {
        UChar* target = units + kept;
        // ICU does nothing when handed a status that already holds an error, so the overflow of
        // the last slice must be cleared.
        UErrorCode status = U_ZERO_ERROR;
        // Flushing ends the text with this call: a multi-byte character split between two calls is
        // not joined.
        ucnv_toUnicode(icu, &target, units + std::size(units), &source, sourceEnd, nullptr, true, &status);
        auto count = static_cast<std::int32_t>(target - units);
        const bool more = status == U_BUFFER_OVERFLOW_ERROR;
        // If a full slice of 1024 units ends in a lead surrogate, only 1023 are decoded; the lead
        // moves to units[0] and the next slice is written from units[1], so the pair is read
        // whole.
        kept = (more && count > 0 && U16_IS_LEAD(units[count - 1])) ? 1 : 0;
        count -= kept;
        for (std::int32_t i = 0; i < count;) {
            UChar32 c;
            U16_NEXT(units, i, count, c);
            appendCodePoint(out, static_cast<char32_t>(c));
        }
        if (!more) break;
        if (kept) units[0] = units[count];
    }
}

} // namespace zindra::rtf::detail
