#pragma once
// The words of the search field's query highlighted in the entry a pane
// shows, as marks over the text that are no part of the document (copying
// and printing never see them): every occurrence in one colour, the current
// one in another, which the pane scrolls into view. next() and previous()
// go from one to the other in reading order, round from the last to the
// first.
//
// The pane is given marks only for the occurrences in the paragraphs on
// screen and half a screen around them, made again as the view moves: a
// mark is a cursor in the document, and the document walks all of its
// cursors at every change of its text, and the pane all of its marks at
// every paint. Thousands of them made showing and filling a big entry take
// seconds.
#include <QObject>
#include <cstddef>
#include <optional>
#include <vector>

#include "collection/SearchHits.h"
#include "collection/SearchQuery.h"
#include "database/LineList.h"

class ZoomableTextEdit;

// Enough for any entry read; a query of one letter in a huge entry would
// otherwise mark it all over.
inline constexpr std::size_t kMostHighlights = 10'000;

class SearchHighlights : public QObject {
public:
    explicit SearchHighlights(ZoomableTextEdit* pane);
    ~SearchHighlights() override;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void highlight();
    void showCurrent();
    // Gives the pane the marks of the paragraphs around the view, unless
    // those it has cover them already (or always, with force).
    void markAroundView(bool force);

    ZoomableTextEdit* pane_;
    bool shown_ = false;
    // The shown entry's lines as the pane shows them, taken from the pane
    // when the first query needs them.
    std::optional<zindra::LineList> lines_;
    zindra::search::SearchQuery query_;
    std::vector<zindra::search::TextHit> hits_;
    int current_ = -1;
    // The paragraphs the pane has marks for, first and last.
    int markedFirst_ = 0;
    int markedLast_ = -1;
};
