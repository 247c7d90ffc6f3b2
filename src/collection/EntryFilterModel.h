#pragma once
// The rows of an entry list that match the search field's query, in the
// list's own order: the model a list view shows. With no query it shows
// every row, exactly as the list itself.
//
// By title, the rows follow the query at once. In the text too ("Anche nel
// testo"), an EntrySearch looks off the event loop, and the shown rows are
// those of the last query searched until the newer result arrives.
//
// Only the rows shown change; the list and its entries never do. When the
// list changes, new rows (a merge's new games, a new build) are shown when
// they match, but a row that stays keeps being shown or hidden as it was
// until the query changes (or followQuery() asks): an entry renamed by an
// edit is not taken away from under the reader's eyes, but at the next
// keystroke.
#include <QAbstractProxyModel>
#include <utility>
#include <vector>

#include "collection/SearchQuery.h"

class EntryListModel;

namespace zindra::search {
class EntrySearch;
} // namespace zindra::search

class EntryFilterModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit EntryFilterModel(EntryListModel& entries, QObject* parent = nullptr);
    ~EntryFilterModel() override;

    EntryListModel& entries() const { return entries_; }

    // The text of the search field.
    void setQuery(const QString& text);
    const zindra::search::SearchQuery& query() const { return query_; }
    // "Anche nel testo": a game matches by its title or any of its lines.
    // Switched on, the games' lines start being folded off the event loop.
    void setInText(bool on);
    bool inText() const { return inText_; }
    // Starts folding the titles a few at a time on the event loop, before the
    // first keystroke (as when the search field gets the focus).
    void prepare();
    // The rows shown follow the query again, as at a keystroke: after a
    // merge, which may have given old entries the words of the query.
    void followQuery();
    // A search in the text runs: the shown rows are an earlier query's.
    bool isSearching() const;
    // The memory the search's own data take: the folded titles and lines,
    // and the rows shown.
    std::size_t bytes() const;

    int shownCount() const { return int(rows_.size()); }
    int totalCount() const;
    // "12 di 100000": the rows shown of all the list's.
    QString countText() const;

    // The list's row of a shown row, and the shown row of a list's row (-1
    // when it is hidden).
    int sourceRow(int row) const;
    int rowOfSource(int sourceRow) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The rows shown, or how many there are of all, changed.
    void shownRowsChanged();
    // A search in the text began or ended.
    void searchingChanged(bool searching);

private:
    void refilter(bool narrowing);
    void searchText(bool narrowing);
    void textSearched(const zindra::search::SearchQuery& query, const std::vector<int>& rows);
    void searchTextOnceChanged();
    // Shows exactly these rows of the list (ascending), keeping the views'
    // selection and current row where they stay shown.
    void show(std::vector<int> rows);
    std::vector<int> titleMatches(const std::vector<int>* within);
    std::vector<int> allRows() const;
    // The shown rows, from .first up to .second, whose rows of the list lie
    // between first and last, both included.
    std::pair<int, int> shownBetween(int first, int last) const;
    void entriesChanged();

    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsAboutToBeMoved(const QModelIndex& parent, int first, int last, const QModelIndex& destinationParent,
                                  int destination);
    void sourceRowsMoved(const QModelIndex& parent, int first, int last, const QModelIndex& destinationParent,
                         int destination);
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();
    void sourceDataChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles);

    EntryListModel& entries_;
    zindra::search::EntrySearch* search_;
    zindra::search::SearchQuery query_;
    bool inText_ = false;
    // What gave the rows shown, and whether the list changed since: a query
    // that narrows it then looks only at the rows shown.
    zindra::search::SearchQuery shownFor_;
    bool shownInText_ = false;
    bool changedSinceShown_ = false;

    std::vector<int> rows_; // the list's rows shown, ascending

    // Between the two signals of a change of the list.
    bool moveBegun_ = false;
    bool removeBegun_ = false;
    QList<QPersistentModelIndex> layoutSources_;
    QList<QPersistentModelIndex> shownSources_;
    bool researchQueued_ = false;
};
