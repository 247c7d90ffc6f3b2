#pragma once
// Our own rich-text (RTF) support: the reader used for cheats files and new
// cheats files, and the writer used for the clipboard. Text is UTF-8.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/SharedLines.h"

namespace zindra::rtf {

struct CharFormat {
    std::string face;               // empty: the document's default font
    int halfPoints = 24;            // RTF keeps sizes in half points (\fsN)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::optional<std::uint32_t> color; // 0xRRGGBB; none: automatic
    bool operator==(const CharFormat&) const = default;
};

struct Run {
    std::string text;
    CharFormat format;
    bool operator==(const Run&) const = default;
};

// One line of text: RTF paragraphs, line breaks and table rows each end one.
struct Paragraph {
    std::vector<Run> runs;
    bool operator==(const Paragraph&) const = default;
};

// True when the content is RTF at all (starts with "{\rtf").
bool isRtf(std::string_view bytes) noexcept;

// How the bytes 0x80-0xFF that a document holds as they are (not as \'hh)
// are read: in the document's code page, as RTF has them, or as UTF-8, for a
// document that an editor saved as Unicode text; there a byte that is no
// part of a well-formed character (a control symbol or \binN may take the
// first bytes of one) reads as U+FFFD.
enum class RawBytes { CodePage, Utf8 };

// The text only, each paragraph ended by '\n' (the last one too, unless the
// document's text does not end with a paragraph mark). Nothing when the
// content is not RTF; any RTF is read, however deep its groups.
std::optional<std::string> readText(std::string_view bytes, RawBytes raw = RawBytes::CodePage);
// The same text in a buffer that a document's lines keep as it is.
std::optional<TextBytes> readDocumentText(std::string_view bytes, RawBytes raw = RawBytes::CodePage);
// The same, written over the document's own bytes, whose buffer becomes the
// text's: a big document takes no second buffer of its size. A big document
// is read in parts at once, and a part's text may go over bytes that are
// needed after all: readAgain(offset, into, length) puts them back as they
// were (the caller reads them again); when it cannot, nothing is read.
using ReadAgain = std::function<bool(std::size_t offset, char* into, std::size_t length)>;
std::optional<TextBytes> readDocumentTextInPlace(TextBytes bytes, RawBytes raw, const ReadAgain& readAgain);

namespace detail {
// The same, the document divided at `split` whatever its size, for tests of
// every place where it may be divided.
std::optional<TextBytes> readDocumentTextInPlaceSplitAt(TextBytes bytes, RawBytes raw, const ReadAgain& readAgain,
                                                        std::size_t split);
} // namespace detail

// Text with its character formats. Nothing when the content is not RTF.
std::optional<std::vector<Paragraph>> readFormatted(std::string_view bytes, RawBytes raw = RawBytes::CodePage);

// The same handed out as it is read, for a document too big to hold as
// paragraphs of runs: the text of each paragraph in pieces, each with its
// format (neighbouring pieces may share one), then the paragraph's end.
class FormattedSink {
public:
    virtual ~FormattedSink() = default;
    virtual void text(std::string_view utf8, const CharFormat& format) = 0;
    // readUpTo: how far into the document's bytes the reader has come.
    virtual void paragraphEnd(std::size_t readUpTo) = 0;
};
// False, handing out nothing, when the content is not RTF.
bool readFormatted(std::string_view bytes, RawBytes raw, FormattedSink& sink);

// An RTF document of the paragraphs, with a font table and a colour table,
// that word processors paste with their fonts, sizes and colours. Read back,
// it gives the same paragraphs, with neighbouring runs of one format merged
// and empty runs dropped.
std::string write(const std::vector<Paragraph>& paragraphs);

} // namespace zindra::rtf
