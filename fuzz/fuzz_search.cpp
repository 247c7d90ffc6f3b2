// The search: a query (the first line of the input) against rows (the other
// lines, read as UTF-8, ill-formed bytes and all).
//
// Checked: a fold's size is known before it is written; the query's words
// hold no space and come from its fold; the
// folded rows, made in parts and put together, find exactly the rows a plain
// look at each row finds, among all rows and among some; and the hits in the
// rows are in order, apart, and within their lines.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "collection/FoldedRows.h"
#include "collection/SearchFold.h"
#include "collection/SearchHits.h"
#include "collection/SearchQuery.h"
#include "database/Utf8.h"

using namespace zindra;
using namespace zindra::search;

namespace {

// The UTF-16 length of a line of well-formed UTF-8 (as the pane counts it),
// or -1 for one that is not.
int utf16Length(std::string_view line)
{
    int units = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::optional<char32_t> c = utf8::next(line, i);
        if (!c)
            return -1;
        units += *c >= 0x10000 ? 2 : 1;
    }
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = bytesOf(data, size);
    const std::size_t end = std::min(bytes.find('\n'), bytes.size());
    const std::string_view queryText = bytes.substr(0, end);
    std::vector<std::string> rows;
    for (std::size_t at = end + 1; at <= bytes.size() && end < bytes.size();) {
        const std::size_t next = std::min(bytes.find('\n', at), bytes.size());
        rows.emplace_back(bytes.substr(at, next - at));
        at = next + 1;
    }

    const std::string folded = search::folded(queryText);
    FUZZ_CHECK(foldedSize(queryText) == folded.size());
    const SearchQuery query(queryText);
    for (const std::string& word : query.words()) {
        FUZZ_CHECK(!word.empty() && word.find(' ') == std::string::npos);
        FUZZ_CHECK(folded.find(word) != std::string::npos);
    }

    const auto rowText = [&](int row, std::vector<std::string_view>& pieces) {
        pieces.push_back(rows[std::size_t(row)]);
    };
    std::vector<int> expected, within, expectedWithin;
    for (int row = 0; row < int(rows.size()); ++row) {
        const bool match = query.matches(search::folded(rows[std::size_t(row)]));
        if (match)
            expected.push_back(row);
        if (row % 3 == 1) {
            within.push_back(row);
            if (match)
                expectedWithin.push_back(row);
        }
    }
    const int half = int(rows.size()) / 2;
    FoldedRows whole(int(rows.size()), rowText, 3);
    FoldedRows pieces(0, half, rowText);
    pieces.append(FoldedRows(half, int(rows.size()) - half, rowText, 2));
    for (const FoldedRows* made : {&whole, &pieces}) {
        const FoldedRows* sources[] = {made};
        FUZZ_CHECK(rowsMatching(query, sources) == expected);
        FUZZ_CHECK(rowsMatching(query, sources, &within) == expectedWithin);
    }

    // Entries' lines are well-formed UTF-8 without line ends.
    LineList lines;
    for (const std::string& row : rows) {
        if (row.find('\r') == std::string::npos && utf16Length(row) >= 0)
            lines.push_back(row);
    }
    const std::vector<TextHit> hits = findHits(query, lines);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const TextHit& hit = hits[i];
        FUZZ_CHECK(hit.line >= 0 && std::size_t(hit.line) < lines.size());
        FUZZ_CHECK(hit.start >= 0 && hit.length > 0 && hit.start + hit.length <= utf16Length(lines[std::size_t(hit.line)]));
        if (i > 0 && hits[i - 1].line == hit.line)
            FUZZ_CHECK(hits[i - 1].start + hits[i - 1].length <= hit.start);
        if (i > 0)
            FUZZ_CHECK(hits[i - 1].line <= hit.line);
    }
    return 0;
}
