#include "database/TextLines.h"

#include <algorithm>
#include <cstring>

#include "database/LargePages.h"
#include "database/SubstringSearch.h"
#include "database/TextScan.h"

namespace zindra {

TextLines TextLines::fromText(std::string_view text)
{
    return fromText(TextBytes(text.begin(), text.end()));
}

TextLines TextLines::fromText(TextBytes text)
{
    TextLines lines;
    const std::size_t size = text.size();
    if (size == 0)
        return lines;
    auto shared = std::make_shared<SharedLines>();
    LineStarts& starts = shared->starts;

    // Every line but the first starts after a CR or a LF: sized once, for
    // every kind of line end.
    starts.reserve(textscan::countBytes(text.data(), size, '\n', '\r') + 1);

    // Each line end becomes one '\n', in place: the lines move down by the
    // CRs dropped so far (not at all in a file of LF line ends).
    char* const data = text.data();
    std::size_t next = 0;  // where the next line starts in the text as read
    std::size_t write = 0; // where it goes
    textscan::forEachLineEndByte(data, size, [&](std::size_t at) {
        if (at < next)
            return; // the LF of a CR LF
        const std::size_t length = at - next;
        const std::size_t after = at + (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1);
        // Writing stays at or before `at`: the bytes still to be searched are untouched.
        if (write != next)
            std::memmove(data + write, data + next, length);
        starts.push_back(write);
        write += length;
        data[write++] = '\n';
        next = after;
    });
    if (next < size) { // a last line without a line end gets one
        const std::size_t length = size - next;
        if (write != next)
            std::memmove(data + write, data + next, length);
        starts.push_back(write);
        write += length;
        text.resize(write);
        text.push_back('\n');
    } else {
        text.resize(write);
    }
    shared->text = std::move(text);
    lines.lines_ = std::move(shared);
    return lines;
}

TextLines TextLines::fromLines(TextBytes text, LineStarts starts, std::string needle,
                               std::vector<std::size_t> linesWithNeedle)
{
    TextLines lines;
    if (starts.empty())
        return lines;
    auto shared = std::make_shared<SharedLines>();
    shared->text = std::move(text);
    shared->starts = std::move(starts);
    lines.lines_ = std::move(shared);
    lines.needle_ = std::move(needle);
    lines.linesWithNeedle_ = std::move(linesWithNeedle);
    return lines;
}

std::string_view TextLines::line(std::size_t k) const noexcept
{
    if (k >= count())
        return {};
    const LineStarts& starts = lines_->starts;
    const std::size_t start = starts[k];
    const std::size_t end = (k + 1 < starts.size() ? starts[k + 1] : lines_->text.size()) - 1;
    return std::string_view(lines_->text.data() + start, end - start);
}

LineList TextLines::share(std::size_t first, std::size_t count) const
{
    return LineList(lines_, first, count);
}

TextLines TextLines::withOwnSharingCount() const
{
    TextLines copy;
    if (lines_) {
        // Owns the lines through one share of them, and is owned by a new count.
        auto holder = std::make_shared<std::shared_ptr<SharedLines>>(lines_);
        copy.lines_ = std::shared_ptr<SharedLines>(holder, lines_.get());
    }
    return copy;
}

const std::vector<std::size_t>* TextLines::knownLinesContaining(std::string_view needle) const noexcept
{
    return lines_ && !needle_.empty() && needle == needle_ ? &linesWithNeedle_ : nullptr;
}

std::vector<std::size_t> TextLines::linesContaining(std::string_view needle) const
{
    if (!lines_)
        return {};
    if (const std::vector<std::size_t>* known = knownLinesContaining(needle))
        return *known;
    std::vector<std::size_t> found;
    const std::string_view text(lines_->text.data(), lines_->text.size());
    const LineStarts& starts = lines_->starts;
    std::size_t line = 0;
    forEachMatch(text, needle, [&](std::size_t offset) {
        // The line holding the match: the last one starting at or before it.
        line = starts.firstAfter(line, starts.size(), offset) - 1;
        found.push_back(line);
        // Once listed, the rest of the line need not be searched.
        return line + 1 < starts.size() ? starts[line + 1] : text.size();
    });
    return found;
}

} // namespace zindra
