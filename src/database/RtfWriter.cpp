// Our RTF writer, for the clipboard: a plain RTF 1 document that word
// processors paste with its fonts, sizes and colours, and that our reader
// reads back to the same paragraphs (runs of one format merged).
#include "database/RtfDocument.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <unicode/utf16.h>

#include "database/CodePage.h"
#include "database/Utf8.h"

namespace zindra::rtf {
namespace {

// Index of value in list, added at the end when new.
template <class T>
std::size_t indexOf(std::vector<T>& list, const T& value) {
    const auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end()) return static_cast<std::size_t>(found - list.begin());
    list.push_back(value);
    return list.size() - 1;
}

void appendHexByte(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\'";
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xF]);
}

// Text as RTF: ASCII as it is, other characters of code page 1252 as \'hh,
// the rest as \uN with '?' for readers that know no Unicode. A tab becomes
// \tab and a line feed \line; other control characters are dropped.
void appendEscaped(std::string& out, std::string_view text, bool inFontTable = false) {
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> next = utf8::next(text, i);
        if (!next) ++i;
        const char32_t c = next.value_or(0xFFFD);
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '{': out += "\\{"; continue;
        case '}': out += "\\}"; continue;
        case '\t': out += inFontTable ? "" : "\\tab "; continue;
        case '\n': out += inFontTable ? "" : "\\line "; continue;
        case ';':
            if (!inFontTable) out.push_back(';'); // it would end the face name
            continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) continue;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (const auto byte = cp1252::fromUnicode(static_cast<char32_t>(c))) {
            appendHexByte(out, *byte);
        } else {
            UChar units[2];
            std::int32_t count = 0;
            U16_APPEND_UNSAFE(units, count, c);
            for (std::int32_t k = 0; k < count; ++k) {
                out += "\\u";
                out += std::to_string(static_cast<std::int16_t>(units[k])); // RTF numbers are signed 16-bit
                out.push_back('?');
            }
        }
    }
}

} // namespace

std::string write(const std::vector<Paragraph>& paragraphs) {
    std::vector<std::string> faces;
    std::vector<std::uint32_t> colors;
    for (const auto& paragraph : paragraphs) {
        for (const auto& run : paragraph.runs) {
            indexOf(faces, run.format.face);
            if (run.format.color) indexOf(colors, *run.format.color & 0xFFFFFFu);
        }
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (std::size_t k = 0; k < faces.size(); ++k) {
        out += "{\\f" + std::to_string(k) + "\\fnil\\fcharset0 ";
        appendEscaped(out, faces[k], true);
        out += ";}";
    }
    out += "}\r\n";
    if (!colors.empty()) {
        // The empty first entry is the automatic colour, \cf0.
        out += "{\\colortbl;";
        for (std::uint32_t rgb : colors) {
            out += "\\red" + std::to_string((rgb >> 16) & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF)
                   + "\\blue" + std::to_string(rgb & 0xFF) + ";";
        }
        out += "}\r\n";
    }
    out += "\\uc1\\pard\\plain\r\n";

    // Each run is a group of its own, as word processors write them (some
    // mishandle formats changed in the middle of a paragraph's text). The
    // paragraph mark takes the format of the text before it, so an empty line
    // pastes at the size of the lines around it.
    const auto formatWords = [&](const CharFormat& f) {
        std::string words = "\\f" + std::to_string(indexOf(faces, f.face)) + "\\fs" + std::to_string(f.halfPoints);
        if (f.bold) words += "\\b";
        if (f.italic) words += "\\i";
        if (f.underline) words += "\\ul";
        if (f.strikeOut) words += "\\strike";
        if (f.color) words += "\\cf" + std::to_string(indexOf(colors, *f.color & 0xFFFFFFu) + 1);
        return words;
    };
    std::string markWords;
    for (const auto& paragraph : paragraphs) {
        for (const auto& run : paragraph.runs) {
            if (run.text.empty()) continue;
            markWords = formatWords(run.format);
            out += "{" + markWords + " ";
            appendEscaped(out, run.text);
            out += "}";
        }
        out += markWords.empty() ? "\\par\r\n" : "{" + markWords + "\\par}\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace zindra::rtf
