#pragma once
// The folded text (SearchFold.h) of every row of a list, kept to find the rows
// that hold a word: one pass over one buffer instead of one search per row.
// Made once for a state of the list and never changed, so that other threads
// may search it while the list changes; a changed list gets a new one.
//
// The rows are folded in parts, one buffer each, that several threads make
// and search side by side, or that are made a few at a time and put together.
#include <cstddef>
#include <functional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "collection/SearchQuery.h"

namespace zindra::search {

class FoldedRows {
public:
    // Gives the pieces of text of one row (for instance a title and its lines)
    // by appending them to the vector; pieces never run into one another.
    using RowText = std::function<void(int row, std::vector<std::string_view>& pieces)>;

    FoldedRows();
    // Folds rows 0 .. rows - 1 in up to `threads` parts side by side. A stop
    // request ends it early; the result is then incomplete (see complete()).
    FoldedRows(int rows, const RowText& rowText, int threads = 1, std::stop_token stop = {});
    // Folds rows first .. first + count - 1, to be appended to the rows before.
    FoldedRows(int first, int count, const RowText& rowText, int threads = 1, std::stop_token stop = {});
    FoldedRows(FoldedRows&&) noexcept;
    FoldedRows& operator=(FoldedRows&&) noexcept;
    ~FoldedRows();

    // The rows after these: first + count of the rows folded.
    int rowCount() const noexcept { return end_; }
    // Takes over the rows of more, which begin where these end.
    void append(FoldedRows&& more);
    // The folded text of a row, its pieces joined by spaces.
    std::string_view row(int row) const noexcept;
    bool complete() const noexcept { return complete_; }
    // The memory the folded text and its row ends take.
    std::size_t bytes() const noexcept;

    // The rows that hold word, ascending: among `within` (ascending) when
    // given, else among all. Big texts are searched on several threads side
    // by side. Nothing is found once a stop is requested.
    std::vector<int> rowsContaining(std::string_view word, const std::vector<int>* within = nullptr,
                                    std::stop_token stop = {}) const;

private:
    struct Part;
    std::vector<Part> parts_;
    int end_ = 0;
    bool complete_ = true;
};

// The rows in which every word of query occurs in one of the sources (a row
// of each is the same game), ascending; among `within` when given. All rows
// for a query without words. Empty once a stop is requested.
std::vector<int> rowsMatching(const SearchQuery& query, std::span<const FoldedRows* const> sources,
                              const std::vector<int>* within = nullptr, std::stop_token stop = {});

} // namespace zindra::search
