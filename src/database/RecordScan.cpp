#include "database/RecordScan.h"

#include <algorithm>

#include "database/LargePages.h"
#include "database/Parallel.h"

namespace zindra {
namespace {

// The entry of the record whose title is line `title`, with the body lines up
// to (not including) line `bodyEnd`. Its lines share the document's text.
CheatEntry makeEntry(const TextLines& lines, std::size_t title, std::size_t bodyEnd)
{
    CheatEntry entry;
    entry.Title = std::string(lines.line(title));
    if (bodyEnd <= lines.count()) {
        entry.Lines = lines.share(title, bodyEnd - title);
    } else {
        // Only a title past the last line (a marker on the last line): an
        // empty line that the document does not have.
        entry.Lines.push_back(lines.line(title));
    }
    return entry;
}

} // namespace

bool isDatabaseMarker(std::string_view line) noexcept
{
    return line.find(kMarker) != std::string_view::npos;
}

std::vector<CheatEntry> scanRecords(const TextLines& lines, const ScanProgress& progress)
{
    const std::size_t count = lines.count(); // the last line is count - 1

    // The marker lines are found once, here or while the lines were divided;
    // the walk below follows them.
    std::vector<std::size_t> found;
    const std::vector<std::size_t>* known = lines.knownLinesContaining(kMarker);
    if (!known)
        found = lines.linesContaining(kMarker);
    const std::vector<std::size_t>& markers = known ? *known : found;
    std::size_t next = 0; // index in markers of the first marker line not yet passed
    const auto firstMarkerFrom = [&](std::size_t line) {
        while (next < markers.size() && markers[next] < line)
            ++next;
        return next < markers.size() ? markers[next] : count;
    };

    // Where each record lies: its title line and the line its body stops at.
    struct Record {
        std::size_t title;
        std::size_t bodyEnd;
    };
    // Fresh memory filled on one thread: its pages are made ready on all
    // cores first (the entries' below too).
    std::vector<Record> records;
    records.reserve(markers.size());
    adviseLargePages(records);
    populatePagesOnAllCores(records);
    std::size_t m = 0;
    for (;;) {
        // Search from line m: every line examined is reported, the marker line
        // that ends the search too.
        const std::size_t k = firstMarkerFrom(m);
        if (progress) {
            for (std::size_t line = m; line < std::min(k + 1, count); ++line)
                progress(line);
        }
        if (k == count)
            break;

        // The title is line k + 1 whatever it holds, empty when k is the last
        // line (a line past the last reads as empty). The body runs up to the
        // next marker line or through the last line.
        const std::size_t marker = firstMarkerFrom(k + 2);
        const std::size_t j = marker < count ? marker : std::max(count, k + 2);
        records.push_back({k + 1, j});

        // The marker that ended the body begins the next record, unless it is
        // the last line.
        if (j + 1 >= count)
            break;
        m = j;
    }

    // The entries, made on all cores.
    std::vector<CheatEntry> entries;
    entries.reserve(records.size());
    adviseLargePages(entries);
    populatePagesOnAllCores(entries);
    entries.resize(records.size());
    constexpr std::size_t kRecordsPerTask = 16384;
    constexpr std::size_t kTitlesAhead = 8;
    forEachInParallel((records.size() + kRecordsPerTask - 1) / kRecordsPerTask, [&](std::size_t task, unsigned) {
        const TextLines shared = lines.withOwnSharingCount();
        const std::size_t end = std::min(records.size(), (task + 1) * kRecordsPerTask);
        for (std::size_t r = task * kRecordsPerTask; r < end; ++r) {
            // The titles lie far apart in a text bigger than any cache: each
            // is asked for a few records ahead, so that the wait for memory
            // overlaps the copying of the titles before it.
            if (r + kTitlesAhead < end)
                __builtin_prefetch(shared.line(records[r + kTitlesAhead].title).data());
            entries[r] = makeEntry(shared, records[r].title, records[r].bodyEnd);
        }
    });
    return entries;
}

} // namespace zindra
