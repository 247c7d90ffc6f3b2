/*
 * Finds what the reader should do for a control word, given its bare name without backslash or
 * parameter. The word list and a hash table of indices into it are both built at compile time; a
 * lookup hashes the name, walks the table from that slot and compares names until it meets a match
 * or an empty slot. Building and searching must use the same hash and the same step, or listed
 * words would no longer be found. Nothing changes at run time, so lookups from several threads
 * need no lock.
 */
#include "database/RtfControlWords.h"

#include <array>
#include <cstddef>

namespace zindra::rtf::detail {
namespace {

using enum Action;

// The order of entries is free, since they are found by hash, but each name may stand here only
// once. Names are case-sensitive. The third field is set for Character and Charset entries and
// stays 0 for the others; a number written after the word in the document is not part of the
// entry. Lexer::skipGroupFrom tests for "bin" by itself, so changing that entry here does not
// change how skipped groups are read.
constexpr std::array kWords{
    // Characters.
    ControlWord{"tab", Character, U'\t'},
    ControlWord{"emdash", Character, U'\u2014'},
    ControlWord{"endash", Character, U'\u2013'},
    ControlWord{"bullet", Character, U'\u2022'},
    ControlWord{"lquote", Character, U'\u2018'},
    ControlWord{"rquote", Character, U'\u2019'},
    ControlWord{"ldblquote", Character, U'\u201C'},
    ControlWord{"rdblquote", Character, U'\u201D'},
    ControlWord{"emspace", Character, U'\u2003'},
    ControlWord{"enspace", Character, U'\u2002'},
    ControlWord{"qmspace", Character, U'\u2005'},
    ControlWord{"zwj", Character, U'\u200D'},
    ControlWord{"zwnj", Character, U'\u200C'},
    ControlWord{"ltrmark", Character, U'\u200E'},
    ControlWord{"rtlmark", Character, U'\u200F'},
    // Line ends.
    ControlWord{"par", ParagraphEnd},
    ControlWord{"line", ParagraphEnd},
    ControlWord{"row", RowEnd},
    ControlWord{"nestrow", RowEnd},
    ControlWord{"cell", Cell},
    ControlWord{"nestcell", Cell},
    // Destinations.
    ControlWord{"fonttbl", FontTable},
    ControlWord{"colortbl", ColorTable},
    // Destinations without text of the document: tables and properties,
    // pictures and objects, page furniture (headers, footers, footnotes,
    // comments), field instructions and index or contents entries.
    ControlWord{"stylesheet", SkipGroup},
    ControlWord{"listtable", SkipGroup},
    ControlWord{"listoverridetable", SkipGroup},
    ControlWord{"revtbl", SkipGroup},
    ControlWord{"rsidtbl", SkipGroup},
    ControlWord{"filetbl", SkipGroup},
    ControlWord{"pgdsctbl", SkipGroup},
    ControlWord{"latentstyles", SkipGroup},
    ControlWord{"xmlnstbl", SkipGroup},
    ControlWord{"info", SkipGroup},
    ControlWord{"userprops", SkipGroup},
    ControlWord{"docvar", SkipGroup},
    ControlWord{"template", SkipGroup},
    ControlWord{"private", SkipGroup},
    ControlWord{"generator", SkipGroup},
    ControlWord{"themedata", SkipGroup},
    ControlWord{"colorschememapping", SkipGroup},
    ControlWord{"datastore", SkipGroup},
    ControlWord{"pict", SkipGroup},
    ControlWord{"nonshppict", SkipGroup},
    ControlWord{"object", SkipGroup},
    ControlWord{"shp", SkipGroup},
    ControlWord{"shpinst", SkipGroup},
    ControlWord{"sp", SkipGroup},
    ControlWord{"do", SkipGroup},
    ControlWord{"header", SkipGroup},
    ControlWord{"headerl", SkipGroup},
    ControlWord{"headerr", SkipGroup},
    ControlWord{"headerf", SkipGroup},
    ControlWord{"footer", SkipGroup},
    ControlWord{"footerl", SkipGroup},
    ControlWord{"footerr", SkipGroup},
    ControlWord{"footerf", SkipGroup},
    ControlWord{"footnote", SkipGroup},
    ControlWord{"annotation", SkipGroup},
    ControlWord{"atnid", SkipGroup},
    ControlWord{"atnauthor", SkipGroup},
    ControlWord{"atndate", SkipGroup},
    ControlWord{"atnref", SkipGroup},
    ControlWord{"atntime", SkipGroup},
    ControlWord{"atrfstart", SkipGroup},
    ControlWord{"atrfend", SkipGroup},
    ControlWord{"bkmkstart", SkipGroup},
    ControlWord{"bkmkend", SkipGroup},
    ControlWord{"fldinst", SkipGroup},
    ControlWord{"pn", SkipGroup},
    ControlWord{"pntxta", SkipGroup},
    ControlWord{"pntxtb", SkipGroup},
    ControlWord{"xe", SkipGroup},
    ControlWord{"tc", SkipGroup},
    ControlWord{"tcn", SkipGroup},
    ControlWord{"txe", SkipGroup},
    ControlWord{"rxe", SkipGroup},
    // Character formats.
    ControlWord{"f", Font},
    ControlWord{"fs", FontSize},
    ControlWord{"b", Bold},
    ControlWord{"i", Italic},
    ControlWord{"ul", Underline},
    ControlWord{"uld", Underline},
    ControlWord{"uldash", Underline},
    ControlWord{"uldashd", Underline},
    ControlWord{"uldashdd", Underline},
    ControlWord{"uldb", Underline},
    ControlWord{"ulhwave", Underline},
    ControlWord{"ulldash", Underline},
    ControlWord{"ulth", Underline},
    ControlWord{"ulthd", Underline},
    ControlWord{"ulthdash", Underline},
    ControlWord{"ulthdashd", Underline},
    ControlWord{"ulthdashdd", Underline},
    ControlWord{"ulthldash", Underline},
    ControlWord{"ululdbwave", Underline},
    ControlWord{"ulw", Underline},
    ControlWord{"ulwave", Underline},
    ControlWord{"ulnone", UnderlineNone},
    ControlWord{"strike", StrikeOut},
    ControlWord{"striked", StrikeOut},
    ControlWord{"cf", Color},
    ControlWord{"plain", Plain},
    // The document.
    ControlWord{"ansicpg", CodePage},
    ControlWord{"ansi", Charset, 1252},
    ControlWord{"mac", Charset, 10000},
    ControlWord{"pc", Charset, 437},
    ControlWord{"pca", Charset, 850},
    ControlWord{"deff", DefaultFont},
    ControlWord{"uc", FallbackLength},
    ControlWord{"u", Unicode},
    ControlWord{"bin", Binary},
    // Inside the font and colour tables.
    ControlWord{"fcharset", FontCharset},
    ControlWord{"cpg", FontCodePage},
    ControlWord{"red", Red},
    ControlWord{"green", Green},
    ControlWord{"blue", Blue},
};

// Every word of a document is looked up, most of them words we ignore, so
// the lookup is an open-addressing hash table built at compile time: one hash
// of the name and, on average, little more than one comparison.
constexpr std::uint32_t hashOf(std::string_view name) {
    std::uint32_t h = 2166136261u; // FNV-1a
    // The cast keeps a char above 0x7F from being sign-extended into the upper bits of the hash.
    // The product wraps modulo 2^32, which is well defined for unsigned values.
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// The power of two lets a mask of kSlots - 1 stand in for a remainder, both for the first slot and
// for wrapping round at the end.
constexpr std::size_t kSlots = 512; // a power of two, well above the number of words
// Keeps the table under a third full, so probe chains stay short and an empty slot exists to end
// each search. With 512 slots, 170 words pass (510) and 171 do not (513); then kSlots has to be
// doubled.
static_assert(kWords.size() * 3 < kSlots);

constexpr auto kTable = [] {
    std::array<std::int16_t, kSlots> table{};
    // -1 marks an empty slot, because 0 is the index of a real word.
    for (auto& slot : table) slot = -1;
    for (std::size_t w = 0; w < kWords.size(); ++w) {
        // For example, "b" hashes to 0xE70C2DE5, whose low nine bits give slot 485.
        std::size_t slot = hashOf(kWords[w].name) & (kSlots - 1);
        while (table[slot] >= 0) {
            // Equal names follow the same chain, so a second copy is bound to meet the first. A
            // throw reached during constant evaluation is a compile error, so a duplicate stops
            // the build and nothing is thrown at run time.
            if (kWords[table[slot]].name == kWords[w].name) throw "a control word is listed twice";
            // A taken slot passes the word on to the next one, and after slot 511 comes slot 0.
            slot = (slot + 1) & (kSlots - 1);
        }
        table[slot] = static_cast<std::int16_t>(w);
    }
    return table;
}();

bool sameName(std::string_view a, std::string_view b) noexcept {
    // Tells "ul" from "ulw", and keeps the loop below inside both names.
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) return false;
    return true;
}

} // namespace

// The result points into the constant word list, so it stays valid for the whole run and the
// caller does not free it. The name is only read during the call and may be a view into the
// document.
const ControlWord* findControlWord(std::string_view name) noexcept {
    for (std::size_t slot = hashOf(name) & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
        const int w = kTable[slot];
        // Words are never removed from the table, so the first empty slot proves that the name is
        // not listed: had it been, it would have been placed here or earlier in the chain.
        if (w < 0) return nullptr;
        // Different names can share a slot or a chain, so the hash alone does not decide a match.
        if (sameName(kWords[w].name, name)) return &kWords[w];
    }
}

} // namespace zindra::rtf::detail
