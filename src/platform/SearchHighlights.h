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
//
// The entry is searched as far as its first occurrence at once, the rest a
// part each turn of the event loop, or at once when F3 or Shift+F3 needs it.
#include <QObject>
#include <QTimer>
#include <cstddef>
#include <functional>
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

    // The pane shows the entry of these lines now, a line a paragraph (or is
    // being filled with them): highlighted at once, the first occurrence shown.
    void entryShown(const zindra::LineList& lines);
    // More of the entry is in the pane.
    void entryGrew();
    // The pane shows no entry.
    void clearEntry();
    // What puts the entry's paragraphs into the pane as far as a given one,
    // while it is being filled.
    void setFiller(std::function<void(int paragraph)> fillThrough) { fillThrough_ = std::move(fillThrough); }
    // The words to highlight; a query without words highlights nothing.
    void setQuery(const zindra::search::SearchQuery& query);

    // The occurrences found so far, and whether that is all of them.
    const std::vector<zindra::search::TextHit>& hits() const { return hits_; }
    bool searched() const;
    void searchAll();
    // The current occurrence, -1 when there is none.
    int current() const { return current_; }
    void next();
    void previous();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void highlight();
    // Searches lines_ from where the search got to, up to line `end`.
    void searchTo(std::size_t end);
    void searchPart();
    void showCurrent();
    // Gives the pane the marks of the paragraphs around the view, unless
    // those it has cover them already (or always, with force).
    void markAroundView(bool force);

    ZoomableTextEdit* pane_;
    std::function<void(int)> fillThrough_;
    // The shown entry's lines; as the pane shows them, from when the first
    // query needs them.
    std::optional<zindra::LineList> entry_;
    std::optional<zindra::LineList> lines_;
    zindra::search::SearchQuery query_;
    std::vector<zindra::search::TextHit> hits_;
    std::size_t searchedLines_ = 0;
    QTimer searching_;
    int current_ = -1;
    // The paragraphs the pane has marks for, first and last.
    int markedFirst_ = 0;
    int markedLast_ = -1;
};
