#pragma once
// A loaded document as numbered lines: the whole UTF-8 text in one buffer and
// where each line starts and ends. Plays the part of the hidden, non-wrapping
// document that a build reads line by line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zindra {

class TextLines {
public:
    TextLines() = default;
    // Splits text at CR LF, lone CR and lone LF; the empty piece after a final
    // line end is not a line, so "" has no lines and "a\r\n" has one.
    static TextLines fromText(std::string text);

    std::size_t count() const noexcept { return starts_.size(); }
    // Line k without its line end; a k past the last line reads as "".
    std::string_view line(std::size_t k) const noexcept;
    // The numbers of the lines that contain `needle` (which holds no line end),
    // ascending. One search through the whole text instead of one per line.
    std::vector<std::size_t> linesContaining(std::string_view needle) const;
    // The size of the whole text, line ends included.
    std::size_t textSize() const noexcept { return text_.size(); }

private:
    std::string text_;
    // Where each line starts. A line runs up to the next one's start (or the
    // end of the text) less its line end, so no end offsets are kept.
    std::vector<std::size_t> starts_;
};

} // namespace zindra
