#pragma once
// Where the words of a query occur in an entry's lines, to highlight them in
// the pane that shows the entry and to go from one to the next.
#include <cstddef>
#include <limits>
#include <vector>

#include "collection/SearchQuery.h"
#include "database/LineList.h"

namespace zindra::search {

// A stretch of one line, in UTF-16 code units of that line (the pane's
// positions within its paragraph).
struct TextHit {
    int line = 0;
    int start = 0;
    int length = 0;
    bool operator==(const TextHit&) const = default;
};

// Every occurrence of every word of query in lines, in reading order; hits
// that overlap (words that share letters, or a word that matches part of a
// character that folds to more than one, as "s" in "ß") make one. A hit
// always covers whole characters. At most `limit` hits, the first ones; and
// of a query of more than kHighlightedWords words (pasted, not typed), the
// longest that many, so that showing an entry stays quick.
inline constexpr std::size_t kHighlightedWords = 64;
std::vector<TextHit> findHits(const SearchQuery& query, const LineList& lines,
                              std::size_t limit = std::numeric_limits<std::size_t>::max());
// The same in lines first .. end - 1 only, for a search done a part at a time.
std::vector<TextHit> findHits(const SearchQuery& query, const LineList& lines, std::size_t limit, std::size_t first,
                              std::size_t end);

} // namespace zindra::search
