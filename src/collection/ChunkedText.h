#pragma once
// The text of a big editable pane, kept outside any widget: its paragraphs in
// UTF-8, in chunks of whole paragraphs of some tens of kilobytes, and the
// character format of every byte as runs of format numbers. A file of a
// hundred megabytes is a few thousand chunks: an edit rebuilds only the
// chunks it touches, and a paragraph or an offset is found by a search over
// the chunks' counts.
//
// Offsets count the bytes of text(): the paragraphs with one '\n' between
// each two. A format number means nothing here; the pane that shows the text
// keeps the table of formats, and 0 is its default format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zindra {

// `length` bytes in format `format`.
struct FormatRun {
    std::size_t length = 0;
    std::uint32_t format = 0;
    bool operator==(const FormatRun&) const = default;
};

// Text with its formats: paragraphs separated by '\n', and runs that cover
// every byte, neighbours in different formats. No runs: all in format 0.
struct FormattedText {
    std::string text;
    std::vector<FormatRun> runs;
    bool operator==(const FormattedText&) const = default;
};

// A place in the text: a paragraph and a byte offset into it.
struct TextPosition {
    std::size_t paragraph = 0;
    std::size_t offset = 0;
    auto operator<=>(const TextPosition&) const = default;
};

class ChunkedText {
private:
    // Whole paragraphs, each followed by '\n' (the text's last one too, here
    // only), and the runs of formats of all of those bytes.
    struct Chunk {
        std::string text;
        std::vector<FormatRun> runs;
        std::size_t paragraphs = 0;
    };

public:
    // Fills a text paragraph by paragraph, as a file is read.
    class Builder {
    public:
        // Text of the paragraph being filled; it holds no '\n'.
        void append(std::string_view text, std::uint32_t format = 0);
        // Ends the paragraph: its break takes the format of the last text
        // appended before it (in any paragraph), as a word processor's
        // paragraph mark does.
        void endParagraph();
        std::size_t bytes() const noexcept { return bytesBefore_ + current_.text.size(); }
        // Whether the paragraph being filled has no text yet.
        bool atParagraphStart() const noexcept { return paragraphBytes_ == 0; }
        // The text; the paragraph being filled, even empty, is its last.
        ChunkedText finish();

    private:
        void flush();
        std::vector<ChunkedText::Chunk> chunks_;
        ChunkedText::Chunk current_;
        std::size_t bytesBefore_ = 0;
        std::uint32_t lastFormat_ = 0;
        std::size_t paragraphBytes_ = 0;
    };

    // One empty paragraph.
    ChunkedText();
    // The paragraphs of text, split at '\n' only, in one format.
    static ChunkedText fromText(std::string_view text, std::uint32_t format = 0);

    std::size_t paragraphCount() const noexcept { return paragraphsBefore_.back(); }
    // Bytes of text().
    std::size_t size() const noexcept { return bytesBefore_.back() - 1; }

    // Paragraph n's text, valid until the next change.
    std::string_view paragraph(std::size_t n) const;
    // The formats of paragraph n's bytes (one run of format 0 when it is empty).
    std::vector<FormatRun> paragraphFormats(std::size_t n) const;
    // The format of the byte at offset; at size(), of the end of the text.
    std::uint32_t formatAt(std::size_t offset) const;
    // Whether any byte is in a format other than 0.
    bool hasFormats() const noexcept;

    std::size_t offsetOf(TextPosition position) const;
    TextPosition positionOf(std::size_t offset) const;

    // The paragraphs joined by '\n'.
    std::string text() const;
    // Bytes from .. to - 1 with their formats.
    FormattedText copy(std::size_t from, std::size_t to) const;

    // Replaces bytes from .. to - 1 with `with`.
    void replace(std::size_t from, std::size_t to, const FormattedText& with);

    // How the chunks stand, for tests of their bounds: each chunk's bytes.
    std::vector<std::size_t> chunkSizes() const;

private:
    std::size_t chunkOfOffset(std::size_t offset) const;
    std::size_t chunkOfParagraph(std::size_t paragraph) const;
    // Where paragraph `local` of chunk k starts in the chunk's text.
    std::size_t paragraphStart(std::size_t k, std::size_t local) const;
    void recount(std::size_t fromChunk);

    std::vector<Chunk> chunks_;
    // For chunk k, the bytes and paragraphs of the chunks before it; one more
    // entry with the totals.
    std::vector<std::size_t> bytesBefore_;
    std::vector<std::size_t> paragraphsBefore_;
    // The last paragraph found, so that reading paragraphs in order does not
    // scan a chunk from its start for each.
    struct Found {
        std::size_t chunk = SIZE_MAX;
        std::size_t local = 0;
        std::size_t start = 0;
    };
    mutable Found found_;
};

// The runs of `runs` over bytes from .. to - 1, as runs from 0.
std::vector<FormatRun> sliceRuns(const std::vector<FormatRun>& runs, std::size_t from, std::size_t to);
// Appends a run, or runs, to `to`, joining neighbours of one format and
// dropping empty ones.
void appendRun(std::vector<FormatRun>& to, FormatRun run);
void appendRuns(std::vector<FormatRun>& to, const std::vector<FormatRun>& runs);

} // namespace zindra
