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
#include "database/SharedLines.h"

namespace zindra {

class TextLines {
public:
    TextLines() = default;
    // Splits text at CR LF, lone CR and lone LF; the empty piece after a final
    // line end is not a line, so "" has no lines and "a\r\n" has one.
    static TextLines fromText(std::string_view text);
    static TextLines fromText(TextBytes text);
    // Lines already divided: every line of text followed by '\n', starts[k]
    // where line k begins. linesWithNeedle are the lines that hold needle,
    // found while the lines were divided; linesContaining(needle) gives them.
    static TextLines fromLines(TextBytes text, LineStarts starts, std::string needle,
                               std::vector<std::size_t> linesWithNeedle);

    std::size_t count() const noexcept { return lines_ ? lines_->starts.size() : 0; }
    // Line k without its line end; a k past the last line reads as "".
    std::string_view line(std::size_t k) const noexcept;
    // The numbers of the lines that contain `needle` (which holds no line end),
    // ascending. One search through the whole text instead of one per line.
    std::vector<std::size_t> linesContaining(std::string_view needle) const;
    // The same when they were found while the lines were divided, else nothing.
    const std::vector<std::size_t>* knownLinesContaining(std::string_view needle) const noexcept;
    // Lines first .. first + count - 1, which must exist, as an entry's lines
    // that share this text: nothing is copied until the entry is changed.
    LineList share(std::size_t first, std::size_t count) const;
    // The same lines, whose entries count their sharing on a counter of their
    // own: threads that make entries at once do not wait on one counter.
    TextLines withOwnSharingCount() const;

private:
    // Every line end is one '\n' in the text, the last line's too, whatever
    // the file had; a line runs from its start up to the next one's less one.
    // Shared with the entries made from it, and never changed.
    std::shared_ptr<SharedLines> lines_;
    // The lines holding needle_, when they were found while dividing.
    std::string needle_;
    std::vector<std::size_t> linesWithNeedle_;
};

} // namespace zindra
