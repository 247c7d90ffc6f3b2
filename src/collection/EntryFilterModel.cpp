/*
 * Shows the part of the entry list that matches a query. rows_ holds the source rows shown, in
 * ascending order, so a shown row is an index into it and the way back is a binary search. Title
 * queries are answered at once in refilter(); text queries go to EntrySearch, whose rows
 * textSearched() puts in place later. Until then query_ is ahead of what is shown, and shownFor_,
 * shownInText_ and changedSinceShown_ tell what rows_ answers. The handlers of the source's
 * signals keep rows_ in step with the list and pass its changes on to the views.
 */
#include "collection/EntryFilterModel.h"

#include <algorithm>
#include <numeric>

#include "collection/EntryListModel.h"
#include "collection/EntrySearch.h"
#include "collection/SearchFold.h"

using zindra::search::EntrySearch;
using zindra::search::SearchQuery;

EntryFilterModel::EntryFilterModel(EntryListModel& entries, QObject* parent)
    : QAbstractProxyModel(parent), entries_(entries), search_(new EntrySearch(entries, this)), rows_(allRows())
{
    // The base class does not forward changes of rows, so each signal is connected by hand below.
    QAbstractProxyModel::setSourceModel(&entries);
    connect(&entries, &QAbstractItemModel::modelAboutToBeReset, this, &EntryFilterModel::sourceAboutToBeReset);
    connect(&entries, &QAbstractItemModel::modelReset, this, &EntryFilterModel::sourceReset);
    connect(&entries, &QAbstractItemModel::rowsInserted, this, &EntryFilterModel::sourceRowsInserted);
    connect(&entries, &QAbstractItemModel::rowsAboutToBeRemoved, this, &EntryFilterModel::sourceRowsAboutToBeRemoved);
    connect(&entries, &QAbstractItemModel::rowsRemoved, this, &EntryFilterModel::sourceRowsRemoved);
    connect(&entries, &QAbstractItemModel::rowsAboutToBeMoved, this, &EntryFilterModel::sourceRowsAboutToBeMoved);
    connect(&entries, &QAbstractItemModel::rowsMoved, this, &EntryFilterModel::sourceRowsMoved);
    connect(&entries, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &EntryFilterModel::sourceLayoutAboutToBeChanged);
    connect(&entries, &QAbstractItemModel::layoutChanged, this, &EntryFilterModel::sourceLayoutChanged);
    connect(&entries, &QAbstractItemModel::dataChanged, this, &EntryFilterModel::sourceDataChanged);
    connect(search_, &EntrySearch::finished, this, &EntryFilterModel::textSearched);
}

EntryFilterModel::~EntryFilterModel() = default;

// --- The query ---------------------------------------------------------------

void EntryFilterModel::setQuery(const QString& text)
{
    // A narrower query can be answered from rows_ alone only while rows_ answers shownFor_ in the
    // same mode: once the list has changed, a hidden row may match.
    SearchQuery next(text);
    // Only the rows shown need looking at, when there are fewer than all.
    const bool narrowing = next.narrows(shownFor_) && shownInText_ == inText_ && !changedSinceShown_
                           && shownCount() < totalCount();
    // Comparing with query_ alone would not do: during a text search it is already the new query
    // while rows_ still answers an older one.
    if (next == query_ && next == shownFor_ && shownInText_ == inText_ && !changedSinceShown_ && !isSearching())
        return; // the rows shown are this query's already
    query_ = std::move(next);
    refilter(narrowing);
}

void EntryFilterModel::setInText(bool on)
{
    if (on == inText_)
        return;
    inText_ = on;
    if (on)
        search_->prepareLines(); // the lines are folded while the first word is typed
    // An empty query shows every row in either mode. Otherwise all rows are looked at again, since
    // a text match may lie in a row that the titles hid.
    if (!query_.isEmpty())
        refilter(false);
}

void EntryFilterModel::prepare()
{
    search_->prepareTitles();
}

// Answers the same query over the whole list again, so that entries renamed since are shown or
// hidden by their new titles.
void EntryFilterModel::followQuery()
{
    refilter(false);
}

bool EntryFilterModel::isSearching() const
{
    return search_->isSearching();
}

std::size_t EntryFilterModel::bytes() const
{
    return search_->bytes() + rows_.capacity() * sizeof(rows_[0]);
}

void EntryFilterModel::refilter(bool narrowing)
{
    if (inText_ && !query_.isEmpty()) {
        searchText(narrowing);
        return;
    }
    // The query was cleared or text mode left while a search ran. textSearched() would ignore its
    // result, so the end is announced here.
    if (search_->isSearching()) {
        search_->cancel();
        emit searchingChanged(false);
    }
    std::vector<int> rows = query_.isEmpty() ? allRows() : titleMatches(narrowing ? &rows_ : nullptr);
    // Recorded before show(), which returns early when the rows are the same: they answer the new
    // query all the same.
    shownFor_ = query_;
    shownInText_ = inText_;
    changedSinceShown_ = false;
    show(std::move(rows));
}

void EntryFilterModel::searchText(bool narrowing)
{
    // The search gets its own copy of rows_, which a change of the list may alter before it ends.
    std::optional<std::vector<int>> within;
    if (narrowing)
        within = rows_;
    // Asked before start(), so that a search replacing a running one does not announce the
    // beginning again.
    const bool wasSearching = search_->isSearching();
    search_->start(query_, std::move(within));
    if (!wasSearching)
        emit searchingChanged(true);
}

void EntryFilterModel::textSearched(const SearchQuery& query, const std::vector<int>& rows)
{
    // A result for an earlier query, or one that comes after text mode was left, must not replace
    // the rows shown.
    if (!inText_ || !(query == query_))
        return;
    shownFor_ = query;
    shownInText_ = true;
    changedSinceShown_ = false;
    show(rows);
    emit searchingChanged(false);
}

void EntryFilterModel::searchTextOnceChanged()
{
    if (!inText_ || query_.isEmpty() || researchQueued_)
        return;
    // After the change is over: one change of the list raises several signals.
    researchQueued_ = true;
    // The mode and the query are checked again when the call runs, as both may have changed while
    // it was queued. With this as its context, Qt drops the call if the model is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            researchQueued_ = false;
            if (inText_ && !query_.isEmpty())
                searchText(false);
        },
        Qt::QueuedConnection);
}

std::vector<int> EntryFilterModel::titleMatches(const std::vector<int>* within)
{
    return search_->rowsByTitle(query_, within);
}

std::vector<int> EntryFilterModel::allRows() const
{
    std::vector<int> rows(std::size_t(entries_.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

void EntryFilterModel::show(std::vector<int> rows)
{
    if (rows == rows_)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    // The views' selection and current row: kept where they stay shown.
    const QModelIndexList before = persistentIndexList();
    // Source rows are read through the old rows_, so before it is replaced. With {2, 5, 9}, an
    // index at row 1 stands for source row 5: if the new rows are {5, 9} it moves to row 0, and if
    // they are {2, 9} it becomes invalid.
    std::vector<int> sources;
    sources.reserve(std::size_t(before.size()));
    for (const QModelIndex& index : before)
        sources.push_back(index.isValid() ? rows_[std::size_t(index.row())] : -1);
    rows_ = std::move(rows);
    QModelIndexList after;
    after.reserve(before.size());
    // Every old index gets a partner, an invalid one when its row is hidden now, because
    // changePersistentIndexList() pairs the two lists by position.
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = sources[std::size_t(i)] < 0 ? -1 : rowOfSource(sources[std::size_t(i)]);
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    emit shownRowsChanged();
}

// --- Counting and mapping ----------------------------------------------------

int EntryFilterModel::totalCount() const
{
    return entries_.rowCount();
}

QString EntryFilterModel::countText() const
{
    return QStringLiteral("%1 di %2").arg(shownCount()).arg(totalCount());
}

int EntryFilterModel::sourceRow(int row) const
{
    return row >= 0 && row < shownCount() ? rows_[std::size_t(row)] : -1;
}

// The shown rows whose source rows lie in first .. last, as a half-open range. With rows_ {2, 5,
// 9}, 3 .. 9 gives {1, 3}, and 6 .. 8 gives {2, 2}: empty, but still the place where such a row
// would go.
std::pair<int, int> EntryFilterModel::shownBetween(int first, int last) const
{
    const auto from = std::lower_bound(rows_.begin(), rows_.end(), first);
    const auto to = std::upper_bound(from, rows_.end(), last);
    return {int(from - rows_.begin()), int(to - rows_.begin())};
}

// Right only while rows_ is ascending; a hidden row gives -1.
int EntryFilterModel::rowOfSource(int sourceRow) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), sourceRow);
    return at != rows_.end() && *at == sourceRow ? int(at - rows_.begin()) : -1;
}

QModelIndex EntryFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= shownCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex EntryFilterModel::parent(const QModelIndex&) const
{
    return {};
}

QModelIndex EntryFilterModel::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

int EntryFilterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownCount();
}

int EntryFilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1; // a list's one column
}

// The base class would ask the source, which has rows even when the query hides them all.
bool EntryFilterModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !rows_.empty();
}

QModelIndex EntryFilterModel::mapToSource(const QModelIndex& proxyIndex) const
{
    // The row of another model's index would mean nothing in rows_.
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    return entries_.index(sourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex EntryFilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != &entries_)
        return {};
    return index(rowOfSource(sourceIndex.row()), sourceIndex.column());
}

QVariant EntryFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The column's caption whether or not any row is shown.
    if (orientation == Qt::Horizontal)
        return entries_.headerData(section, orientation, role);
    // A shown row keeps the header it has in the whole list.
    return entries_.headerData(sourceRow(section), orientation, role);
}

// --- Changes of the list -----------------------------------------------------

void EntryFilterModel::entriesChanged()
{
    // Keeps setQuery() from narrowing or returning early until the rows are found anew.
    changedSinceShown_ = true;
}

void EntryFilterModel::sourceAboutToBeReset()
{
    beginResetModel();
}

void EntryFilterModel::sourceReset()
{
    // A new list: it follows the query.
    entriesChanged();
    // Filled before endResetModel(), when views read the model again. In text mode titles decide
    // for now, until the queued search answers.
    rows_ = query_.isEmpty() ? allRows() : titleMatches(nullptr);
    endResetModel();
    searchTextOnceChanged();
    emit shownRowsChanged();
}

void EntryFilterModel::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    entriesChanged();
    const int count = last - first + 1;
    // The rows after the new ones move down.
    const auto split = std::lower_bound(rows_.begin(), rows_.end(), first);
    // With rows_ {1, 3, 6} and two rows inserted at 3, the split is at 1, rows_ becomes {1, 5, 8}
    // and the new rows go in at 1.
    const int at = int(split - rows_.begin());
    for (auto row = split; row != rows_.end(); ++row)
        *row += count;
    // New rows are shown when they match.
    std::vector<int> added;
    for (int row = first; row <= last; ++row) {
        if (query_.isEmpty() || query_.matches(zindra::search::folded(entries_.entry(row).Title)))
            added.push_back(row);
    }
    if (!added.empty()) {
        // One insertion is enough: hidden rows among the new ones take no place here, so those
        // shown are neighbours.
        beginInsertRows({}, at, at + int(added.size()) - 1);
        rows_.insert(rows_.begin() + at, added.begin(), added.end());
        endInsertRows();
    }
    searchTextOnceChanged();
    emit shownRowsChanged();
}

void EntryFilterModel::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    const auto [from, to] = shownBetween(first, last);
    // Announced while rows_ still holds the rows, as Qt requires. removeBegun_ tells
    // sourceRowsRemoved() whether there is a removal to end, since none is begun when only hidden
    // rows go.
    if (from < to) {
        beginRemoveRows({}, from, to - 1);
        removeBegun_ = true;
    }
}

void EntryFilterModel::sourceRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    entriesChanged();
    // Finds the range announced before, as rows_ still has the old numbers. Removing 3 .. 4 from
    // {1, 4, 7} erases the 4 and lowers the 7 by two, leaving {1, 5}.
    const auto [from, to] = shownBetween(first, last);
    for (auto row = rows_.erase(rows_.begin() + from, rows_.begin() + to); row != rows_.end(); ++row)
        *row -= last - first + 1;
    if (removeBegun_) {
        removeBegun_ = false;
        endRemoveRows();
    }
    emit shownRowsChanged();
}

void EntryFilterModel::sourceRowsAboutToBeMoved(const QModelIndex& parent, int first, int last,
                                                const QModelIndex& destinationParent, int destination)
{
    if (parent.isValid() || destinationParent.isValid())
        return;
    const auto [from, to] = shownBetween(first, last);
    if (from == to)
        return; // only hidden rows move: the rows shown keep their order
    // Qt's destination is the row the block is put before, numbered as before the move; here it is
    // the first shown row at or after it. With rows_ {2, 5, 9}, destination 6 gives 2.
    const int shownDestination = shownBetween(destination, destination).first;
    // False when the shown rows would stay where they are, having passed only hidden ones;
    // endMoveRows() must not be called then.
    moveBegun_ = beginMoveRows({}, from, to - 1, {}, shownDestination);
}

void EntryFilterModel::sourceRowsMoved(const QModelIndex& parent, int first, int last,
                                       const QModelIndex& destinationParent, int destination)
{
    if (parent.isValid() || destinationParent.isValid())
        return;
    entriesChanged();
    // Where each row of the list went; a moved row keeps being shown or hidden.
    const int count = last - first + 1;
    const auto moved = [&](int row) {
        // Moving 2 .. 3 to 6 sends them to 4 and 5, while 4 and 5 fall back to 2 and 3.
        if (destination > last) { // down
            if (row >= first && row <= last)
                return row + destination - last - 1;
            return row > last && row < destination ? row - count : row;
        }
        // Moving 4 .. 5 to 1 sends them to 1 and 2, while 1 .. 3 go to 3 .. 5.
        if (row >= first && row <= last) // up
            return row - (first - destination);
        return row >= destination && row < first ? row + count : row;
    };
    for (int& row : rows_)
        row = moved(row);
    // The new numbers may be out of order, and the binary searches need them ascending.
    std::sort(rows_.begin(), rows_.end());
    if (moveBegun_) {
        moveBegun_ = false;
        endMoveRows();
    }
    emit shownRowsChanged();
}

void EntryFilterModel::sourceLayoutAboutToBeChanged()
{
    // Sent first, because views may make persistent indexes on hearing it, and those must be among
    // the ones gathered below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    // The rows the views hold, and in the text the rows shown: followed
    // through the new order by the list's own persistent indexes.
    layoutSources_.clear();
    // Gathered in the order of persistentIndexList(), since sourceLayoutChanged() pairs the two by
    // position.
    for (const QModelIndex& index : persistentIndexList())
        layoutSources_.append(QPersistentModelIndex(mapToSource(index)));
    if (inText_ && !query_.isEmpty()) {
        for (const int row : rows_)
            shownSources_.append(QPersistentModelIndex(entries_.index(row, 0)));
    }
}

void EntryFilterModel::sourceLayoutChanged()
{
    entriesChanged();
    if (inText_ && !query_.isEmpty()) {
        // The text's rows until it is searched again.
        rows_.clear();
        for (const QPersistentModelIndex& index : std::as_const(shownSources_)) {
            // An entry that left the list has an invalid index and is no longer shown.
            if (index.isValid())
                rows_.push_back(index.row());
        }
        std::sort(rows_.begin(), rows_.end());
        shownSources_.clear();
    } else {
        // The list in its new order follows the query.
        rows_ = query_.isEmpty() ? allRows() : titleMatches(nullptr);
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QPersistentModelIndex& source = layoutSources_.at(i);
        const int row = source.isValid() ? rowOfSource(source.row()) : -1;
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    layoutSources_.clear();
    // After rows_ is final and before layoutChanged(), on which views look at their indexes again.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    searchTextOnceChanged();
    emit shownRowsChanged();
}

void EntryFilterModel::sourceDataChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles)
{
    if (first.parent().isValid())
        return;
    // A renamed entry stays shown or hidden until the query changes.
    entriesChanged();
    // The changed range may include hidden rows, but those shown are neighbours here, so one
    // signal covers them.
    const auto [from, to] = shownBetween(first.row(), last.row());
    if (from < to)
        emit dataChanged(index(from, first.column()), index(to - 1, last.column()), roles);
}
