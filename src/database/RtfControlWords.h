#pragma once
// The control words the RTF reader acts on. Internal to the RTF reader; any
// word not listed here is read and ignored.
#include <cstdint>
#include <string_view>

namespace zindra::rtf::detail {

enum class Action : std::uint8_t {
    Character,      // a character of the text: value
    ParagraphEnd,   // ends a line
    RowEnd,         // ends a table row, which is one line
    Cell,           // ends a table cell: a tab before the next cell's text
    FontTable,      // the group is the font table
    ColorTable,     // the group is the colour table
    SkipGroup,      // the group holds no text of the document
    Font,           // \fN
    FontSize,       // \fsN, half points
    Bold,
    Italic,
    Underline,      // every kind of underline
    UnderlineNone,
    StrikeOut,      // single or double
    Color,          // \cfN
    Plain,          // character formats back to their defaults
    CodePage,       // \ansicpgN
    Charset,        // \ansi, \mac, \pc, \pca: value = their code page
    DefaultFont,    // \deffN
    FallbackLength, // \ucN
    Unicode,        // \uN
    Binary,         // \binN
    FontCharset,    // \fcharsetN, in the font table
    FontCodePage,   // \cpgN, in the font table
    Red,
    Green,
    Blue,
};

struct ControlWord {
    std::string_view name;
    Action action;
    char32_t value = 0;
};

// The entry for a control word's name, or nullptr for a word we ignore.
const ControlWord* findControlWord(std::string_view name) noexcept;

} // namespace zindra::rtf::detail
