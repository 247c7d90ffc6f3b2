#include "collection/SearchHits.h"

#include <algorithm>
#include <string>

#include "collection/SearchFold.h"
#include "database/SubstringSearch.h"
#include "database/Utf8.h"

namespace zindra::search {
namespace {

// A line folded character by character, remembering for each folded byte
// the UTF-16 stretch of the character it came from.
struct FoldedLine {
    std::string text;
    std::vector<int> from; // for each byte of text: where its character starts
    std::vector<int> to;   // and where it ends

    explicit FoldedLine(std::string_view line)
    {
        std::string scratch;
        int unit = 0;
        for (std::size_t i = 0; i < line.size();) {
            std::size_t next = i;
            std::string_view form;
            int units = 1;
            if (const std::optional<char32_t> c = utf8::next(line, next)) {
                form = foldedCharacter(*c, scratch);
                units = *c >= 0x10000 ? 2 : 1;
            } else {
                form = line.substr(i, 1); // a stray byte reads as one character
                next = i + 1;
            }
            if (form.empty()) {
                // A mark that folds to nothing belongs to the letter before it.
                for (std::size_t b = to.size(); b > 0 && to[b - 1] == unit; --b)
                    to[b - 1] = unit + units;
            }
            text += form;
            from.insert(from.end(), form.size(), unit);
            to.insert(to.end(), form.size(), unit + units);
            unit += units;
            i = next;
        }
    }
};

} // namespace

std::vector<TextHit> findHits(const SearchQuery& query, const LineList& lines, std::size_t limit)
{
    return findHits(query, lines, limit, 0, lines.size());
}

std::vector<TextHit> findHits(const SearchQuery& query, const LineList& lines, std::size_t limit, std::size_t first,
                              std::size_t end)
{
    std::vector<TextHit> hits;
    if (query.isEmpty())
        return hits;
    for (std::size_t k = first; k < std::min(end, lines.size()) && hits.size() < limit; ++k) {
        const FoldedLine line(lines[k]);
        std::vector<std::pair<int, int>> stretches; // UTF-16 start and end
        const std::vector<std::string>& words = query.words(); // the longest first
        for (std::size_t w = 0; w < std::min(words.size(), kHighlightedWords); ++w) {
            const std::string& word = words[w];
            forEachMatch(line.text, word, [&](std::size_t at) {
                stretches.emplace_back(line.from[at], line.to[at + word.size() - 1]);
                return at + 1;
            });
        }
        std::sort(stretches.begin(), stretches.end());
        for (std::size_t i = 0; i < stretches.size() && hits.size() < limit;) {
            auto [start, end] = stretches[i];
            for (++i; i < stretches.size() && stretches[i].first < end; ++i)
                end = std::max(end, stretches[i].second);
            hits.push_back({int(k), start, end - start});
        }
    }
    return hits;
}

} // namespace zindra::search
