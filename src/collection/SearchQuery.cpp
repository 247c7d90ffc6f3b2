#include "collection/SearchQuery.h"

#include <algorithm>

#include "collection/SearchFold.h"
#include "database/SubstringSearch.h"

namespace zindra::search {
namespace {

// Comparing every word with every other costs the product of their numbers:
// queries of more words than this keep the words that lie within others.
constexpr std::size_t kWordsCompared = 64;
// The same bound for comparing with an earlier query, word by word.
constexpr std::size_t kWordPairsCompared = 4096;

bool liesWithin(const std::string& word, const std::string& other)
{
    return other.size() >= word.size() && other.find(word) != std::string::npos;
}

} // namespace

SearchQuery::SearchQuery(std::string_view utf8)
{
    const std::string text = folded(utf8);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            words_.emplace_back(text, at, end - at);
        at = end + 1;
    }
    std::sort(words_.begin(), words_.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
    if (words_.size() > kWordsCompared)
        return;
    // Longest first, so a word can lie only within one before it.
    std::vector<std::string> kept;
    for (std::string& word : words_) {
        if (std::none_of(kept.begin(), kept.end(), [&](const std::string& k) { return liesWithin(word, k); }))
            kept.push_back(std::move(word));
    }
    words_ = std::move(kept);
}

SearchQuery::SearchQuery(const QString& text) : SearchQuery(text.toStdString()) {}

bool SearchQuery::matches(std::string_view folded) const
{
    return std::all_of(words_.begin(), words_.end(),
                       [&](const std::string& word) { return containsSubstring(folded, word); });
}

bool SearchQuery::narrows(const SearchQuery& earlier) const
{
    if (words_.size() * earlier.words_.size() > kWordPairsCompared)
        return false;
    return std::all_of(earlier.words_.begin(), earlier.words_.end(), [&](const std::string& old) {
        return std::any_of(words_.begin(), words_.end(), [&](const std::string& word) { return liesWithin(old, word); });
    });
}

} // namespace zindra::search
