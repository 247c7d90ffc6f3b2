// Our RTF reader. One pass over the bytes with an explicit stack of group
// states, so no input can make it recurse, and every token costs constant
// work plus the text it carries: the time is linear in the input.
//
// It rejects only content that does not start with "{\rtf" (the caller then
// reads it as plain text). Everything else is read, groups nested as deep as
// memory holds: a truncated document gives the text up to where it
// stops, text after the document's closing brace is ignored, unknown control
// words are ignored, numbers are clamped and \binN skips at most what is left.
//
// Lines: \par (also written as a backslash before CR or LF), \line and a table
// row (\row) each end one; a cell's end (\cell) puts a tab before the next
// cell's text. Page and section breaks give no line of their own (AbiWord and
// LibreOffice write a \par beside them). Destinations without text of the
// document (style and list tables, document information, pictures, objects,
// headers, footers, footnotes, field instructions, every {\* ...} group) are
// skipped whole; RtfControlWords.cpp lists them. Control characters other than
// the tab, however written, are no text.
#include "database/RtfDocument.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/LargePages.h"
#include "database/Parallel.h"
#include "database/RtfCodePages.h"
#include "database/RtfControlWords.h"
#include "database/RtfLexer.h"
#include "database/TextOutput.h"
#include "database/Utf8.h"

namespace zindra::rtf {
namespace {

using namespace detail;

// Face names are short (Windows allows 31 characters); a longer one is cut so
// that copying it into every run stays cheap.
constexpr std::size_t kMaxFaceBytes = 256;
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxFallbackLength = 255;

enum class Destination : std::uint8_t { Text, FontTable, ColorTable };

// What a group inherits from its parent and gets back when it closes.
struct GroupState {
    Destination destination = Destination::Text;
    std::uint8_t fallbackLength = 1; // \ucN
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::int32_t font = -1;  // -1: the default font (\deffN)
    std::int32_t color = -1; // colour table index; -1: automatic
    std::int32_t halfPoints = kDefaultHalfPoints;

    bool operator==(const GroupState&) const = default;

    void resetCharacterFormat() {
        bold = italic = underline = strikeOut = false;
        font = -1;
        color = -1;
        halfPoints = kDefaultHalfPoints;
    }
};

struct Font {
    std::string name;
    int codePage = 0; // 0: the document's
    bool operator==(const Font&) const = default;
};

// The character format of a run as the reader holds it, before the font and
// colour numbers are looked up.
struct FormatKey {
    std::int32_t font;
    std::int32_t color;
    std::int32_t halfPoints;
    bool bold, italic, underline, strikeOut;
    bool operator==(const FormatKey&) const = default;
};

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool toggleOn(const Token& token) { return !token.hasParam || token.param != 0; }

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Formatted: whether to build paragraphs of runs, or only the text.
template <bool Formatted>
class Reader {
public:
    Reader(std::string_view bytes, RawBytes raw) : lexer_(bytes) { reading_.rawUtf8 = raw == RawBytes::Utf8; }

    void read();

    // Where reading up to a given place ended.
    enum class Stop { Reached, Passed, Finished };
    // Reads on until the place `stop`, between two tokens, or past it if a
    // token goes over it; read() then goes on from there. At Finished the
    // document is complete.
    Stop readUntil(std::size_t stop);
    // Reads on through the first paragraph's end in the document's body:
    // the state there is the one the body most likely has between any two
    // of its paragraphs. False when the document ends first.
    bool readThroughFirstParagraph();
    // Whether reading on from here would give what `other` gives reading on
    // from where it is: the same ReadingState.
    bool sameStateAs(const Reader& other) const;
    std::size_t position() const noexcept { return lexer_.position(); }
    // Reading on from another place, with this state and no text yet.
    void continueAt(std::size_t position);
    // Reading on into `bytes`, which begin with the bytes read so far.
    void seeWhole(std::string_view bytes) { lexer_.extendTo(bytes); }
    // The bytes are the first part of the document: reading stops at their
    // end as if at readUntil's place, and what ran into that end is taken
    // up again by readOnAfterCut. Its text stays before that end.
    void readFirstPart() noexcept { lexer_.readFirstPart(); }
    // Whether a group or binary data skipped, or a token, was cut by the end of the bytes.
    bool cutAtEnd() const noexcept { return lexer_.cutAtEnd(); }
    // Goes on with that skip or token, once there are more bytes, and reads on.
    void readOnAfterCut();
    // Whether the document's own group has closed.
    bool documentClosed() const noexcept { return reading_.depth == 0; }

    TextOutput text;                  // !Formatted
    FormattedSink* sink = nullptr;    // Formatted: where the text goes with its formats

private:
    enum class Flow { Continue, Finished };

    // The states of the enclosing groups to go back to, innermost last.
    // Groups opened one inside another with no change between them share one
    // entry, so a run of opening braces costs no memory per brace.
    struct SavedState {
        GroupState state;
        std::uint32_t repeats;
        bool operator==(const SavedState&) const = default;
    };

    // Everything that decides what the bytes from here on give, and nothing
    // else: two readers in equal states read the same bytes alike. The two
    // halves of a big document are joined on that equality, compared as one
    // value so that no part of it can be left out.
    struct ReadingState {
        bool rawUtf8 = false;
        GroupState group;
        std::vector<SavedState> stack;
        std::size_t depth = 0; // groups open, the document's own included
        int documentCodePage = 1252;
        std::int32_t defaultFont = 0;
        std::unordered_map<std::int32_t, Font> fonts;
        Font* definingFont = nullptr; // the font table entry being read (in this reader's fonts)
        bool fontNameClosed = false;  // its name has had its ';'
        std::vector<std::optional<std::uint32_t>> colors;
        std::uint32_t colorBeingRead = 0;
        bool colorHasValue = false;
        std::string pendingBytes; // \'hh and 8-bit text waiting to be decoded together
        char16_t pendingHigh = 0; // a \uN high surrogate waiting for its low half
        int fallbackLeft = 0;     // \uN fallback characters still to skip
        int pendingTabs = 0;      // table cells ended since the last text
        bool operator==(const ReadingState&) const = default;
    };

    Lexer lexer_;
    ReadingState reading_;
    ByteDecoder decoder_;
    const std::array<ByteText, 256>& cp1252Text_ = cp1252Text();
    std::string scratch_;
    // The code page of the last font looked up, until a table or the document's code page changes.
    std::int32_t codePageFont_ = 0;
    int codePageOfFont_ = 0;
    bool codePageKnown_ = false;

    bool paragraphHasText_ = false; // Formatted: text was handed out since the last paragraph's end
    CharFormat format_;             // Formatted: the format of lastKey_
    FormatKey lastKey_{};
    bool lastKeyValid_ = false;

    std::size_t stopAt_ = std::string_view::npos; // readUntil's place
    std::size_t tokenStart_ = 0; // of the token being handled

    Token nextToken() {
        tokenStart_ = lexer_.position();
        return lexer_.next();
    }
    // How far text from `source` may be written over the input.
    std::size_t writableUpTo(std::string_view source) const;

    bool inPlainBody();
    Flow readPlainBody();

    Flow handle(Token token);
    Flow handleWord(const Token& token);
    Flow openGroup();
    Flow closeGroup();
    Flow skipRestOfGroup();
    bool skipAsFallback(Token& token);
    void finish();

    void emitText(std::string_view utf8);
    void emitCodePoint(char32_t c);
    void endParagraph();
    void appendToRun(std::string_view utf8);
    void fontText(std::string_view s);
    void colorText(std::string_view s);
    void flushBytes();
    void flushHighSurrogate();
    void unicode(std::int32_t param);
    int codePage();
    FormatKey key() const;
    CharFormat resolve(const FormatKey& key) const;
};

template <bool Formatted>
void Reader<Formatted>::read() {
    stopAt_ = std::string_view::npos;
    for (;;) {
        Flow flow;
        if constexpr (Formatted) flow = handle(nextToken());
        else flow = inPlainBody() ? readPlainBody() : handle(nextToken());
        if (flow == Flow::Finished) break;
    }
    finish();
}

template <bool Formatted>
typename Reader<Formatted>::Stop Reader<Formatted>::readUntil(std::size_t stop) {
    stopAt_ = stop;
    for (;;) {
        if (lexer_.position() >= stop) {
            stopAt_ = std::string_view::npos;
            return lexer_.position() == stop ? Stop::Reached : Stop::Passed;
        }
        Flow flow;
        if constexpr (Formatted) flow = handle(nextToken());
        else flow = inPlainBody() ? readPlainBody() : handle(nextToken());
        if (flow == Flow::Finished) {
            finish();
            return Stop::Finished;
        }
    }
}

// Text copied out of the input may go up to the end of its source: the bytes
// before it are read, and a forward copy never overwrites a byte before
// reading it. Other text stops where the token being handled begins.
template <bool Formatted>
std::size_t Reader<Formatted>::writableUpTo(std::string_view source) const {
    const std::string_view input = lexer_.input();
    if (std::less_equal<>()(input.data(), source.data()) && std::less_equal<>()(source.data(), input.data() + input.size()))
        return std::size_t(source.data() - input.data()) + source.size();
    return tokenStart_;
}

template <bool Formatted>
void Reader<Formatted>::readOnAfterCut() {
    Flow flow = Flow::Continue;
    switch (lexer_.resumeCut()) {
    case Lexer::Resumed::Reading: break;
    case Lexer::Resumed::GroupClosed: flow = closeGroup(); break;
    case Lexer::Resumed::EndOfInput: flow = Flow::Finished; break;
    }
    if (flow == Flow::Continue) read();
    else finish();
}

template <bool Formatted>
bool Reader<Formatted>::readThroughFirstParagraph() {
    static_assert(!Formatted, "only the text is read this way");
    while (!text.contains('\n') || !inPlainBody()) {
        if (handle(nextToken()) != Flow::Continue) return false;
    }
    return true;
}

template <bool Formatted>
bool Reader<Formatted>::sameStateAs(const Reader& other) const {
    return reading_ == other.reading_;
}

template <bool Formatted>
void Reader<Formatted>::continueAt(std::size_t position) {
    static_assert(!Formatted, "only the text is read this way");
    lexer_.seek(position);
    text.clear();
    reading_.definingFont = nullptr;
}

template <bool Formatted>
typename Reader<Formatted>::Flow Reader<Formatted>::handle(Token token) {
    // The end of a first part is no end of the document: nothing happens there.
    if (token.kind == TokenKind::End && lexer_.readsFirstPart()) return Flow::Continue;
    if (reading_.fallbackLeft > 0 && skipAsFallback(token)) return Flow::Continue;
    if (token.kind == TokenKind::HexByte || token.kind == TokenKind::HighBytes) {
        flushHighSurrogate();
        if (token.kind == TokenKind::HexByte) {
            reading_.pendingBytes.push_back(static_cast<char>(token.byte));
        } else if (reading_.rawUtf8) {
            flushBytes();
            // A control symbol or \binN may have taken a character's first bytes.
            scratch_.clear();
            utf8::appendWellFormed(scratch_, token.text);
            emitText(scratch_);
        } else {
            reading_.pendingBytes.append(token.text);
        }
        return Flow::Continue;
    }
    flushBytes();
    if (!(token.kind == TokenKind::Word && token.text == "u")) flushHighSurrogate();

    switch (token.kind) {
    case TokenKind::End: return Flow::Finished;
    case TokenKind::GroupOpen: return openGroup();
    case TokenKind::GroupClose: return closeGroup();
    case TokenKind::Text: emitText(token.text); return Flow::Continue;
    case TokenKind::Word: return handleWord(token);
    case TokenKind::Symbol:
        switch (token.symbol) {
        case '\\': emitText("\\"); break;
        case '{': emitText("{"); break;
        case '}': emitText("}"); break;
        case '~': emitCodePoint(U'\u00A0'); break; // non-breaking space
        case '_': emitCodePoint(U'\u2011'); break; // non-breaking hyphen
        case '\n': if (reading_.group.destination == Destination::Text) endParagraph(); break;
        case '*': return skipRestOfGroup();        // a destination we may ignore: we do
        default: break;                            // \- (optional hyphen) and the rest: nothing
        }
        return Flow::Continue;
    case TokenKind::HexByte:
    case TokenKind::HighBytes: break;
    }
    return Flow::Continue;
}

// Whether the reader stands in the body text of a document in code page
// 1252 with nothing pending: where readPlainBody may take over.
template <bool Formatted>
bool Reader<Formatted>::inPlainBody() {
    return !reading_.rawUtf8 && reading_.group.destination == Destination::Text && reading_.fallbackLeft == 0 && !reading_.pendingHigh
           && reading_.pendingBytes.empty() && reading_.pendingTabs == 0 && codePage() == 1252;
}

// Most of a document is its body: runs of text, accented letters as \'hh or
// as raw bytes, line ends of the source, groups and \par. Those are taken
// here a run at a time, with the same result as token by token; anything else
// (another control word or symbol) is taken as a token, and this goes on as
// long as the reader stays in such a body. The text goes through a small
// buffer: one append per few kilobytes instead of one per piece.
template <bool Formatted>
typename Reader<Formatted>::Flow Reader<Formatted>::readPlainBody() {
    static_assert(!Formatted, "only the text is taken this way");
    const auto& bytes = cp1252Text_;
    const auto isHex = [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    const auto hex = [](unsigned char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    const auto isLetter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    const auto isPlainText = [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}'; };

    constexpr std::size_t kBuffer = 4096;
    char buffer[kBuffer + 16]; // room for a block of sixteen past the end
    char* out = buffer;
    std::size_t i = 0; // read of the input below
    // What the buffer holds is made of input before position() + i.
    const auto flush = [&] {
        text.append(buffer, std::size_t(out - buffer), lexer_.position() + i);
        out = buffer;
    };
    const auto put = [&](const char* from, std::size_t length) { // length <= 3
        if (out + length > buffer + kBuffer) flush();
        for (std::size_t k = 0; k < length; ++k) *out++ = from[k];
    };

    for (;;) {
        // Not past readUntil's place: a run of text may be cut there.
        const std::string_view in = lexer_.rest().substr(0, stopAt_ - std::min(stopAt_, lexer_.position()));
        const auto* p = reinterpret_cast<const unsigned char*>(in.data());
        const std::size_t n = in.size();
        i = 0;
        while (i < n) {
            const unsigned char c = p[i];
            if (isPlainText(c)) {
                // A run of plain text: sixteen bytes copied at once, and as
                // many of them kept as come before the first that is not text.
                for (;;) {
                    if (i + 16 > n) { // near the end of the input, byte by byte
                        for (; i < n && isPlainText(p[i]); ++i) put(in.data() + i, 1);
                        break;
                    }
                    if (out > buffer + kBuffer) flush();
                    std::memcpy(out, p + i, 16);
                    const unsigned mask = notPlainText16(p + i);
                    const auto plain = static_cast<std::size_t>(mask ? std::countr_zero(mask) : 16);
                    out += plain;
                    i += plain;
                    if (plain < 16) break;
                }
                continue;
            }
            if (c != '\\') {
                if (c >= 0x80) {
                    put(bytes[c].utf8, bytes[c].length);
                } else if (c == '\t') {
                    put("\t", 1);
                } else if (c == '{' || c == '}') {
                    // A group changes no text; one that closes may leave the body.
                    const Flow flow = c == '{' ? openGroup() : closeGroup();
                    if (flow != Flow::Continue || (c == '}' && !inPlainBody())) {
                        flush();
                        lexer_.advance(i + 1);
                        return flow;
                    }
                } // else a line end of the source, or another control character: no text
                ++i;
                continue;
            }
            if (i + 1 >= n) break;
            const unsigned char next = p[i + 1];
            if (next == '\'') {
                if (i + 3 >= n || !isHex(p[i + 2]) || !isHex(p[i + 3])) break;
                const auto byte = static_cast<unsigned char>(hex(p[i + 2]) * 16 + hex(p[i + 3]));
                put(bytes[byte].utf8, bytes[byte].length);
                i += 4;
            } else if (next == '\\' || next == '{' || next == '}') {
                put(reinterpret_cast<const char*>(p + i + 1), 1);
                i += 2;
            } else if (next == '\r' || next == '\n') {
                put("\n", 1); // a paragraph's end, as endParagraph gives it
                i += 2;
            } else if (isLetter(next)) {
                std::size_t end = i + 1;
                while (end < n && isLetter(p[end])) ++end;
                // A word at the end of what may be read is left to the tokens: it may go on.
                if (end == n) break;
                const std::string_view name = in.substr(i + 1, end - i - 1);
                if (name != "par" && name != "line") break;
                // A parameter is left to the tokens; a space after the word belongs to it.
                if (end < n && (isDigit(p[end]) || p[end] == '-')) break;
                if (end < n && p[end] == ' ') ++end;
                put("\n", 1);
                i = end;
            } else {
                break;
            }
        }
        flush();
        lexer_.advance(i);
        if (lexer_.position() >= stopAt_) return Flow::Continue;
        const Flow flow = handle(nextToken());
        if (flow != Flow::Continue || !inPlainBody() || lexer_.position() >= stopAt_) return flow;
    }
}

// Drops one fallback character of a \uN (or part of a text token). True when
// the whole token is used up.
template <bool Formatted>
bool Reader<Formatted>::skipAsFallback(Token& token) {
    switch (token.kind) {
    case TokenKind::Text:
    case TokenKind::HighBytes: {
        // A byte is a character, but for raw UTF-8, where one is several bytes.
        const bool multiByte = reading_.rawUtf8 && token.kind == TokenKind::HighBytes;
        std::size_t n = 0;
        while (n < token.text.size() && reading_.fallbackLeft > 0) {
            ++n;
            while (multiByte && n < token.text.size() && (static_cast<unsigned char>(token.text[n]) & 0xC0) == 0x80) ++n;
            --reading_.fallbackLeft;
        }
        token.text.remove_prefix(n);
        return token.text.empty();
    }
    case TokenKind::HexByte:
    case TokenKind::Symbol:
        --reading_.fallbackLeft;
        return true;
    case TokenKind::Word:
        --reading_.fallbackLeft;
        if (token.text == "bin" && token.hasParam) lexer_.skipBytes(token.param);
        return true;
    case TokenKind::GroupOpen:
    case TokenKind::GroupClose:
    case TokenKind::End:
        reading_.fallbackLeft = 0; // fallback text never crosses a group boundary
        return false;
    }
    return false;
}

template <bool Formatted>
typename Reader<Formatted>::Flow Reader<Formatted>::openGroup() {
    if (!reading_.stack.empty() && reading_.stack.back().state == reading_.group
        && reading_.stack.back().repeats < std::numeric_limits<std::uint32_t>::max())
        ++reading_.stack.back().repeats;
    else
        reading_.stack.push_back({reading_.group, 1});
    ++reading_.depth;
    return Flow::Continue;
}

template <bool Formatted>
typename Reader<Formatted>::Flow Reader<Formatted>::closeGroup() {
    if (reading_.depth == 0) return Flow::Finished;
    SavedState& saved = reading_.stack.back();
    reading_.group = saved.state;
    if (--saved.repeats == 0) reading_.stack.pop_back();
    --reading_.depth;
    if (reading_.group.destination != Destination::FontTable) reading_.definingFont = nullptr;
    // The closing brace of the document's own group ends the document.
    return reading_.depth == 0 ? Flow::Finished : Flow::Continue;
}

template <bool Formatted>
typename Reader<Formatted>::Flow Reader<Formatted>::skipRestOfGroup() {
    if (reading_.depth == 0) return Flow::Continue;
    switch (lexer_.skipGroup()) {
    case Lexer::SkipResult::Closed: return closeGroup();
    case Lexer::SkipResult::EndOfInput: return Flow::Finished;
    }
    return Flow::Continue;
}

template <bool Formatted>
typename Reader<Formatted>::Flow Reader<Formatted>::handleWord(const Token& token) {
    const ControlWord* word = findControlWord(token.text);
    if (!word) return Flow::Continue;
    const bool inText = reading_.group.destination == Destination::Text;
    const std::int32_t param = token.param;
    switch (word->action) {
    case Action::Character:
        if (inText) emitCodePoint(word->value);
        break;
    case Action::ParagraphEnd:
        if (inText) endParagraph();
        break;
    case Action::RowEnd:
        if (inText) endParagraph();
        break;
    case Action::Cell:
        if (inText) ++reading_.pendingTabs;
        break;
    case Action::FontTable:
        reading_.group.destination = Destination::FontTable;
        reading_.definingFont = nullptr;
        break;
    case Action::ColorTable:
        reading_.group.destination = Destination::ColorTable;
        reading_.colorBeingRead = 0;
        reading_.colorHasValue = false;
        break;
    case Action::SkipGroup: return skipRestOfGroup();
    case Action::Font:
        if (reading_.group.destination == Destination::FontTable) {
            reading_.definingFont = &reading_.fonts[param];
            codePageKnown_ = false;
            reading_.definingFont->name.clear();
            reading_.fontNameClosed = false;
            lastKeyValid_ = false;
        } else {
            reading_.group.font = param;
        }
        break;
    case Action::FontSize:
        reading_.group.halfPoints = (!token.hasParam || param <= 0) ? kDefaultHalfPoints : std::min(param, kMaxHalfPoints);
        break;
    case Action::Bold: reading_.group.bold = toggleOn(token); break;
    case Action::Italic: reading_.group.italic = toggleOn(token); break;
    case Action::Underline: reading_.group.underline = toggleOn(token); break;
    case Action::UnderlineNone: reading_.group.underline = false; break;
    case Action::StrikeOut: reading_.group.strikeOut = toggleOn(token); break;
    case Action::Color: reading_.group.color = token.hasParam && param >= 0 ? param : -1; break;
    case Action::Plain: reading_.group.resetCharacterFormat(); break;
    case Action::CodePage:
        if (param > 0 && param <= 0xFFFF) reading_.documentCodePage = param;
        codePageKnown_ = false;
        break;
    case Action::Charset:
        reading_.documentCodePage = static_cast<int>(word->value);
        codePageKnown_ = false;
        break;
    case Action::DefaultFont:
        reading_.defaultFont = param;
        codePageKnown_ = false;
        lastKeyValid_ = false;
        break;
    case Action::FallbackLength:
        reading_.group.fallbackLength = static_cast<std::uint8_t>(std::clamp(param, 0, kMaxFallbackLength));
        break;
    case Action::Unicode:
        if (token.hasParam) unicode(param);
        break;
    case Action::Binary:
        if (token.hasParam) lexer_.skipBytes(param);
        break;
    case Action::FontCharset:
        if (reading_.group.destination == Destination::FontTable && reading_.definingFont) {
            if (const int cp = codePageOfCharset(param)) reading_.definingFont->codePage = cp;
            codePageKnown_ = false;
        }
        break;
    case Action::FontCodePage:
        if (reading_.group.destination == Destination::FontTable && reading_.definingFont && param > 0 && param <= 0xFFFF) {
            reading_.definingFont->codePage = param;
            codePageKnown_ = false;
        }
        break;
    case Action::Red:
    case Action::Green:
    case Action::Blue:
        if (reading_.group.destination == Destination::ColorTable) {
            const int shift = word->action == Action::Red ? 16 : word->action == Action::Green ? 8 : 0;
            const auto value = static_cast<std::uint32_t>(std::clamp(param, 0, 255));
            reading_.colorBeingRead = (reading_.colorBeingRead & ~(0xFFu << shift)) | (value << shift);
            reading_.colorHasValue = true;
        }
        break;
    }
    return Flow::Continue;
}

template <bool Formatted>
void Reader<Formatted>::unicode(std::int32_t param) {
    // RTF writes code units above 32767 as negative numbers.
    const auto unit = static_cast<char16_t>(static_cast<std::uint32_t>(param) & 0xFFFF);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        flushHighSurrogate();
        reading_.pendingHigh = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (reading_.pendingHigh) {
            const char32_t c = 0x10000 + ((char32_t{reading_.pendingHigh} - 0xD800) << 10) + (unit - 0xDC00);
            reading_.pendingHigh = 0;
            emitCodePoint(c);
        } else {
            emitCodePoint(U'\uFFFD');
        }
    } else {
        flushHighSurrogate();
        emitCodePoint(unit);
    }
    reading_.fallbackLeft = reading_.group.fallbackLength;
}

template <bool Formatted>
void Reader<Formatted>::flushHighSurrogate() {
    if (!reading_.pendingHigh) return;
    reading_.pendingHigh = 0;
    emitCodePoint(U'\uFFFD');
}

template <bool Formatted>
void Reader<Formatted>::flushBytes() {
    if (reading_.pendingBytes.empty()) return;
    scratch_.clear();
    decoder_.decode(codePage(), reading_.pendingBytes, scratch_);
    reading_.pendingBytes.clear();
    emitText(scratch_);
}

template <bool Formatted>
int Reader<Formatted>::codePage() {
    if (reading_.group.destination == Destination::FontTable) {
        if (reading_.definingFont && reading_.definingFont->codePage) return reading_.definingFont->codePage;
        return reading_.documentCodePage;
    }
    const std::int32_t font = reading_.group.font < 0 ? reading_.defaultFont : reading_.group.font;
    if (!codePageKnown_ || font != codePageFont_) {
        const auto found = reading_.fonts.find(font);
        codePageFont_ = font;
        codePageOfFont_ = found != reading_.fonts.end() && found->second.codePage ? found->second.codePage : reading_.documentCodePage;
        codePageKnown_ = true;
    }
    return codePageOfFont_;
}

template <bool Formatted>
void Reader<Formatted>::emitCodePoint(char32_t c) {
    std::string utf8;
    appendCodePoint(utf8, c);
    emitText(utf8);
}

template <bool Formatted>
void Reader<Formatted>::emitText(std::string_view utf8) {
    if (utf8.empty()) return;
    switch (reading_.group.destination) {
    case Destination::Text:
        if (reading_.pendingTabs > 0) {
            const std::string tabs(static_cast<std::size_t>(reading_.pendingTabs), '\t');
            reading_.pendingTabs = 0;
            appendToRun(tabs);
        }
        appendToRun(utf8);
        break;
    case Destination::FontTable: fontText(utf8); break;
    case Destination::ColorTable: colorText(utf8); break;
    }
}

template <bool Formatted>
void Reader<Formatted>::fontText(std::string_view s) {
    if (!reading_.definingFont) return;
    while (!s.empty()) {
        const auto semicolon = s.find(';');
        if (!reading_.fontNameClosed) {
            std::string& name = reading_.definingFont->name;
            std::string_view piece = s.substr(0, semicolon);
            if (name.size() + piece.size() > kMaxFaceBytes) {
                std::size_t cut = kMaxFaceBytes - std::min(kMaxFaceBytes, name.size());
                while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
                piece = piece.substr(0, cut);
            }
            // No face name holds a tab (the writer drops them): one in a
            // damaged font table is not part of the name.
            for (const char c : piece) {
                if (c != '\t') name.push_back(c);
            }
        }
        if (semicolon == std::string_view::npos) break;
        reading_.fontNameClosed = true;
        s.remove_prefix(semicolon + 1);
    }
}

template <bool Formatted>
void Reader<Formatted>::colorText(std::string_view s) {
    for (char c : s) {
        if (c != ';') continue;
        reading_.colors.push_back(reading_.colorHasValue ? std::optional(reading_.colorBeingRead) : std::nullopt);
        reading_.colorBeingRead = 0;
        reading_.colorHasValue = false;
        lastKeyValid_ = false;
    }
}

template <bool Formatted>
void Reader<Formatted>::endParagraph() {
    reading_.pendingTabs = 0;
    if constexpr (Formatted) {
        sink->paragraphEnd(lexer_.position());
        paragraphHasText_ = false;
        lastKeyValid_ = false;
    } else {
        text.append("\n", 1, tokenStart_);
    }
}

template <bool Formatted>
FormatKey Reader<Formatted>::key() const {
    return FormatKey{reading_.group.font < 0 ? reading_.defaultFont : reading_.group.font, reading_.group.color, reading_.group.halfPoints,
                     reading_.group.bold, reading_.group.italic, reading_.group.underline, reading_.group.strikeOut};
}

template <bool Formatted>
CharFormat Reader<Formatted>::resolve(const FormatKey& k) const {
    CharFormat format;
    if (const auto found = reading_.fonts.find(k.font); found != reading_.fonts.end())
        format.face = std::string(trimSpaces(found->second.name));
    format.halfPoints = k.halfPoints;
    format.bold = k.bold;
    format.italic = k.italic;
    format.underline = k.underline;
    format.strikeOut = k.strikeOut;
    if (k.color >= 0 && static_cast<std::size_t>(k.color) < reading_.colors.size()) format.color = reading_.colors[k.color];
    return format;
}

template <bool Formatted>
void Reader<Formatted>::appendToRun(std::string_view utf8) {
    if constexpr (Formatted) {
        const FormatKey k = key();
        if (!lastKeyValid_ || !(k == lastKey_)) {
            lastKey_ = k;
            lastKeyValid_ = true;
            format_ = resolve(k);
        }
        paragraphHasText_ = true;
        sink->text(utf8, format_);
    } else {
        text.append(utf8.data(), utf8.size(), writableUpTo(utf8));
    }
}

template <bool Formatted>
void Reader<Formatted>::finish() {
    flushBytes();
    flushHighSurrogate();
    if constexpr (Formatted) {
        if (paragraphHasText_) sink->paragraphEnd(lexer_.position());
    }
}

} // namespace

bool isRtf(std::string_view bytes) noexcept { return bytes.substr(0, 5) == "{\\rtf"; }

namespace {

// Below this a second thread costs more than it saves.
constexpr std::size_t kSplitFrom = std::size_t(8) << 20;

// A place past the middle of a document where a second reader may begin:
// just after a paragraph's end, a \par with the line end that follows it.
std::size_t splitPlace(std::string_view bytes) {
    const auto isLetter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    for (std::size_t at = bytes.find("\\par", bytes.size() / 2); at != std::string_view::npos;
         at = bytes.find("\\par", at + 4)) {
        std::size_t end = at + 4;
        if (end < bytes.size() && (isLetter(bytes[end]) || isDigit(bytes[end]) || bytes[end] == '-')) continue;
        if (end < bytes.size() && bytes[end] == ' ') ++end;
        while (end < bytes.size() && (bytes[end] == '\r' || bytes[end] == '\n')) ++end;
        return end;
    }
    return std::string_view::npos;
}

// The text that `text` holds, where it is: over the input `over`, or in a buffer of its own.
TextBytes takeText(TextOutput& text, TextBytes* over) {
    if (!text.writesOver()) return std::move(text.ownBuffer());
    TextBytes taken = std::move(*over);
    taken.resize(text.size());
    // The pages past the text held only input.
    discardPages(taken.data() + taken.size(), taken.capacity() - taken.size());
    return taken;
}

// The text of `bytes`. With `over`, the buffer that holds them, which the
// text is written over; readAgain then puts back bytes written over that are
// needed after all.
std::optional<TextBytes> readDocument(std::string_view bytes, RawBytes raw, TextBytes* over, const ReadAgain& readAgain,
                                      std::optional<std::size_t> splitAt = std::nullopt) {
    if (!isRtf(bytes)) return std::nullopt;
    const auto writeText = [&](TextOutput& text, std::size_t from) {
        if (over) {
            text.writeOver(over->data(), over->size(), from);
        } else {
            // The text is rarely longer than its RTF source; growing it step
            // by step would copy it over and over.
            text.ownBuffer().reserve(bytes.size() - from);
            adviseLargePages(text.ownBuffer());
        }
    };
    const auto putBack = [&](std::size_t from) {
        return !over || readAgain(from, over->data() + from, over->size() - from);
    };

    // A big document is read in two halves at once. The second reader starts
    // past the middle in the state that the body has after its first
    // paragraph; the first reader sees no byte from that place on (and its
    // text, behind its reading, stays before it: the two never touch each
    // other's bytes), and checks there that it has that very state. Then reading on would give
    // what the second reader gave, and the two texts are the document's;
    // else the first reads on alone. Which way it goes changes only the time.
    std::size_t split = std::string_view::npos;
    if (splitAt)
        split = *splitAt;
    else if (bytes.size() >= kSplitFrom && parallelThreads() > 1)
        split = splitPlace(bytes);
    Reader<false> second(bytes, raw);
    if (split != std::string_view::npos && second.readThroughFirstParagraph() && second.position() < split) {
        Reader<false> first(bytes.substr(0, split), raw);
        first.readFirstPart();
        writeText(first.text, 0);
        second.continueAt(split);
        writeText(second.text, split);
        const Reader<false> secondStart = second;
        Reader<false>::Stop stop = Reader<false>::Stop::Passed;
        forEachInParallel(2, [&](std::size_t half, unsigned) {
            if (half == 0)
                stop = first.readUntil(split);
            else
                second.read();
        });
        first.seeWhole(bytes);
        if (first.cutAtEnd()) {
            // It stopped inside something that goes on past the middle.
            if (!putBack(split)) return std::nullopt;
            first.readOnAfterCut();
            return takeText(first.text, over);
        }
        if (stop == Reader<false>::Stop::Finished && first.documentClosed()) return takeText(first.text, over);
        if (stop == Reader<false>::Stop::Reached) {
            if (first.sameStateAs(secondStart)) {
                first.text.append(second.text.data(), second.text.size(), bytes.size());
                return takeText(first.text, over);
            }
            if (!putBack(split)) return std::nullopt;
            first.read();
            return takeText(first.text, over);
        }
        // Not expected: a reader that stops at a place between two tokens reaches it.
        if (!putBack(0)) return std::nullopt;
    }
    Reader<false> whole(bytes, raw);
    writeText(whole.text, 0);
    whole.read();
    return takeText(whole.text, over);
}

} // namespace

std::optional<TextBytes> readDocumentText(std::string_view bytes, RawBytes raw) {
    return readDocument(bytes, raw, nullptr, {});
}

std::optional<TextBytes> readDocumentTextInPlace(TextBytes bytes, RawBytes raw, const ReadAgain& readAgain) {
    return readDocument(std::string_view(bytes.data(), bytes.size()), raw, &bytes, readAgain);
}

namespace detail {

std::optional<TextBytes> readDocumentTextInPlaceSplitAt(TextBytes bytes, RawBytes raw, const ReadAgain& readAgain,
                                                        std::size_t split) {
    return readDocument(std::string_view(bytes.data(), bytes.size()), raw, &bytes, readAgain, split);
}

} // namespace detail

std::optional<std::string> readText(std::string_view bytes, RawBytes raw) {
    std::optional<TextBytes> text = readDocumentText(bytes, raw);
    if (!text) return std::nullopt;
    return std::string(text->begin(), text->end());
}

bool readFormatted(std::string_view bytes, RawBytes raw, FormattedSink& sink) {
    if (!isRtf(bytes)) return false;
    Reader<true> reader(bytes, raw);
    reader.sink = &sink;
    reader.read();
    return true;
}

std::optional<std::vector<Paragraph>> readFormatted(std::string_view bytes, RawBytes raw) {
    struct Paragraphs final : FormattedSink {
        std::vector<Paragraph> paragraphs;
        Paragraph paragraph;
        void text(std::string_view utf8, const CharFormat& format) override {
            auto& runs = paragraph.runs;
            if (runs.empty() || !(runs.back().format == format)) runs.push_back(Run{{}, format});
            runs.back().text.append(utf8);
        }
        void paragraphEnd(std::size_t) override {
            paragraphs.push_back(std::move(paragraph));
            paragraph = Paragraph{};
        }
    } sink;
    if (!readFormatted(bytes, raw, sink)) return std::nullopt;
    return std::move(sink.paragraphs);
}

} // namespace zindra::rtf
