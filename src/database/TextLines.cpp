#include "database/TextLines.h"

#include <cstring>

namespace zindra {

TextLines TextLines::fromText(std::string text)
{
    TextLines lines;
    const char* const data = text.data();
    const std::size_t size = text.size();

    // Counting the LFs first sizes the offsets once for the usual files
    // (CR LF or LF); a file of lone CRs lets the vector grow.
    std::size_t lfCount = 0;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', size - std::size_t(p - data))));
         ++p)
        ++lfCount;
    lines.starts_.reserve(lfCount + 1);
    // Every line end contains a LF or is a lone CR: find the next LF once with
    // memchr, then look for a CR only between the line's start and that LF.
    std::size_t lf = 0; // the next LF at or after pos; size when there is none
    bool lfKnown = false;
    std::size_t pos = 0;
    while (pos < size) {
        if (!lfKnown || lf < pos) {
            const void* found = std::memchr(data + pos, '\n', size - pos);
            lf = found ? std::size_t(static_cast<const char*>(found) - data) : size;
            lfKnown = true;
        }
        lines.starts_.push_back(pos);
        const void* found = std::memchr(data + pos, '\r', lf - pos);
        if (found) {
            const std::size_t cr = std::size_t(static_cast<const char*>(found) - data);
            pos = cr + (cr + 1 == lf ? 2 : 1);
        } else {
            pos = lf + 1; // past the LF, or past the end for the last line
        }
    }
    lines.text_ = std::move(text);
    return lines;
}

std::string_view TextLines::line(std::size_t k) const noexcept
{
    if (k >= starts_.size())
        return {};
    const std::size_t start = starts_[k];
    std::size_t end = k + 1 < starts_.size() ? starts_[k + 1] : text_.size();
    // A line end is CR LF, CR or LF, and only ever the last thing in the piece.
    if (end > start && text_[end - 1] == '\n')
        --end;
    if (end > start && text_[end - 1] == '\r')
        --end;
    return std::string_view(text_).substr(start, end - start);
}

} // namespace zindra
