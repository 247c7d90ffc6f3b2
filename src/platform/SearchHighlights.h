#pragma once
// The words of the search field's query highlighted in the entry a pane
// shows, as marks over the text that are no part of the document (copying
// and printing never see them): every occurrence in one colour, the current
// one in another, which the pane scrolls into view. next() and previous()
// go from one to the other in reading order, round from the last to the
// first.
#include <cstddef>
#include <vector>

#include "collection/SearchHits.h"
#include "collection/SearchQuery.h"
#include "database/LineList.h"

class ZoomableTextEdit;

// Enough for any entry read; a query of one letter in a huge entry would
// otherwise mark it all over and slow every paint.
inline constexpr std::size_t kMostHighlights = 10'000;

class SearchHighlights {
public:
    explicit SearchHighlights(ZoomableTextEdit* pane) : pane_(pane) {}

    // The pane shows these lines now, one paragraph each: highlighted at
    // once, the first occurrence shown.
    void setEntry(const zindra::LineList& lines);
    // The pane shows no entry.
    void clearEntry();
    // The words to highlight; a query without words highlights nothing.
    void setQuery(const zindra::search::SearchQuery& query);

    const std::vector<zindra::search::TextHit>& hits() const { return hits_; }
    // The current occurrence, -1 when there is none.
    int current() const { return current_; }
    void next();
    void previous();

private:
    void highlight();
    void showCurrent();

    ZoomableTextEdit* pane_;
    zindra::LineList lines_; // a copy of the shown entry's own
    bool shown_ = false;
    zindra::search::SearchQuery query_;
    std::vector<zindra::search::TextHit> hits_;
    int current_ = -1;
};
