#pragma once
// The character formats of a LargeTextEdit: the table that the format
// numbers of its text (ChunkedText) name, and the ways formatted text comes
// in and goes out through the clipboard, as a QTextEdit's would.
#include <QTextCharFormat>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collection/ChunkedText.h"
#include "database/RtfDocument.h"

class QMimeData;

// A rich-text file's character format as a text document shows it: its face,
// size, weight, slant, underline, strike-out and colour.
QTextCharFormat charFormat(const zindra::rtf::CharFormat& format);

class PaneFormats {
public:
    // Only the default format, number 0.
    PaneFormats();
    // The default format, then those of a rich-text file, numbered from 1.
    explicit PaneFormats(const std::vector<zindra::rtf::CharFormat>& formats);

    const QTextCharFormat& operator[](std::uint32_t number) const { return formats_.at(number); }
    std::size_t size() const noexcept { return formats_.size(); }
    // The number of a format, given one if it has none yet.
    std::uint32_t numberOf(const QTextCharFormat& format);

private:
    std::vector<QTextCharFormat> formats_;
};

// What a selection offers the clipboard: its plain text (paragraphs ended by
// '\n', a line break inside a paragraph as '\n' too) and, up to
// kLargestHtmlCopy bytes, the same as HTML with its formats, for pasting into
// a rich-text pane. font: the pane's own.
inline constexpr std::size_t kLargestHtmlCopy = std::size_t(4) << 20;
QMimeData* mimeDataOf(const zindra::FormattedText& text, const PaneFormats& formats, const QFont& font);

// What a paste puts into the text: rich text (Qt's own or HTML) with its
// formats, given numbers in formats; plain text in caretFormat. Nothing when
// the data hold no text.
std::optional<zindra::FormattedText> pastedText(const QMimeData& data, PaneFormats& formats,
                                                std::uint32_t caretFormat);

// A text's line ends as a pane's paragraph breaks: CR LF, a lone CR, LF and
// U+2029 each become '\n', as a text document takes them.
std::string paragraphBreaks(const QString& text);
