#pragma once
// What the reader typed into the search field, as the search uses it: the
// words of the query, folded (SearchFold.h). A game matches when every word
// occurs somewhere in it, in any order; a query without words matches every
// game.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace zindra::search {

class SearchQuery {
public:
    SearchQuery() = default;
    // The words are what lies between spaces once the text is folded, so
    // white space and control characters of any kind separate them.
    explicit SearchQuery(std::string_view utf8);
    explicit SearchQuery(const QString& text);

    bool isEmpty() const noexcept { return words_.empty(); }
    // Folded, each once, none lying within another (it adds nothing), the
    // longest first: it rules out the most games soonest.
    const std::vector<std::string>& words() const noexcept { return words_; }

    // Whether every word occurs in folded text (the fold of a game's text).
    bool matches(std::string_view folded) const;

    // Whether whatever this query matches, earlier matched too: every word of
    // earlier lies within a word of this one, as when a word is typed on.
    // Then only the games that earlier matched need looking at again. False
    // when checking would cost more than it saves (queries of many words).
    bool narrows(const SearchQuery& earlier) const;

    bool operator==(const SearchQuery&) const = default;

private:
    std::vector<std::string> words_;
};

} // namespace zindra::search
