#include "database/RecordScan.h"

namespace zindra {
namespace {

// The entry of the record whose title is line `title`, with the body lines up
// to (not including) line `bodyEnd`. One allocation for all its lines.
CheatEntry makeEntry(const TextLines& lines, std::size_t title, std::size_t bodyEnd)
{
    std::size_t bytes = 0;
    for (std::size_t j = title; j < bodyEnd; ++j)
        bytes += lines.line(j).size() + 1;
    CheatEntry entry;
    entry.Title = std::string(lines.line(title));
    entry.Lines.reserve(bodyEnd - title, bytes);
    for (std::size_t j = title; j < bodyEnd; ++j)
        entry.Lines.push_back(lines.line(j));
    return entry;
}

} // namespace

bool isDatabaseMarker(std::string_view line) noexcept
{
    return line.find("-!-") != std::string_view::npos;
}

std::vector<CheatEntry> scanRecords(const TextLines& lines, const ScanProgress& progress)
{
    std::vector<CheatEntry> entries;
    const std::size_t count = lines.count(); // the last line is count - 1
    std::size_t m = 0;
    for (;;) {
        // Search: every line examined is reported, the marker line too.
        std::size_t k = m;
        for (; k < count; ++k) {
            if (progress)
                progress(k);
            if (isDatabaseMarker(lines.line(k)))
                break;
        }
        if (k == count)
            break;

        // The title is line k + 1 whatever it holds, empty when k is the last
        // line (a line past the last reads as empty). The body runs up to the
        // next marker line or through the last line.
        std::size_t j = k + 2;
        while (j < count && !isDatabaseMarker(lines.line(j)))
            ++j;
        entries.push_back(makeEntry(lines, k + 1, j));

        // The marker that ended the body begins the next record, unless it is
        // the last line.
        if (j + 1 >= count)
            break;
        m = j;
    }
    return entries;
}

} // namespace zindra
