#pragma once
// A loaded document as numbered lines: the whole UTF-8 text in one buffer and
// where each line starts and ends. Plays the part of the hidden, non-wrapping
// document that a build reads line by line.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/LineList.h"

namespace zindra {

class TextLines {
public:
    TextLines() = default;
    // Splits text at CR LF, lone CR and lone LF; the empty piece after a final
    // line end is not a line, so "" has no lines and "a\r\n" has one.
    static TextLines fromText(std::string text);

    std::size_t count() const noexcept { return lines_ ? lines_->starts.size() : 0; }
    // Line k without its line end; a k past the last line reads as "".
    std::string_view line(std::size_t k) const noexcept;
    // The numbers of the lines that contain `needle` (which holds no line end),
    // ascending. One search through the whole text instead of one per line.
    std::vector<std::size_t> linesContaining(std::string_view needle) const;
    // Lines first .. first + count - 1, which must exist, as an entry's lines
    // that share this text: nothing is copied until the entry is changed.
    LineList share(std::size_t first, std::size_t count) const;

private:
    // Every line end is one '\n' in the text, the last line's too, whatever
    // the file had; a line runs from its start up to the next one's less one.
    // Shared with the entries made from it, and never changed.
    std::shared_ptr<SharedLines> lines_;
};

} // namespace zindra
