#pragma once
// The words of the search field's query highlighted in the entry a pane
// shows, as marks over the text that are no part of the document (copying
// and printing never see them): every occurrence in one colour, the current
// one in another, which the pane scrolls into view. next() and previous()
// go from one to the other in reading order, round from the last to the
// first.
#include <cstddef>
#include <optional>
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

    // The pane shows an entry now, a line a paragraph: highlighted at once,
    // the first occurrence shown.
    void entryShown();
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
    bool shown_ = false;
    // The shown entry's lines as the pane shows them, taken from the pane
    // when the first query needs them.
    std::optional<zindra::LineList> lines_;
    zindra::search::SearchQuery query_;
    std::vector<zindra::search::TextHit> hits_;
    int current_ = -1;
};
