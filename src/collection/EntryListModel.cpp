#include "collection/EntryListModel.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "collection/ShownText.h"
#include "database/TitleOrder.h"
#include "database/TitleSort.h"
#include "database/Utf8.h"

namespace {

// Titles are compared directly where a few comparisons place one item. Sort
// keys pay only when a whole list is sorted, and are dropped after it.
int compareTitles(const std::string& a, const std::string& b)
{
    return zindra::TitleOrder::instance().compare(a, b);
}

constexpr auto entryLess = [](const zindra::CheatEntry& a, const zindra::CheatEntry& b) {
    return compareTitles(a.Title, b.Title) < 0;
};

// The elements of v put in the order `order` gives: element i comes from
// v[order[i]]. In place, one cycle of the permutation at a time: a second
// list of many games would take megabytes of fresh memory.
template <typename T>
void putInOrder(std::vector<T>& v, std::vector<std::size_t> order)
{
    for (std::size_t start = 0; start < v.size(); ++start) {
        if (order[start] == start)
            continue; // in its place, or placed already
        T held = std::move(v[start]);
        std::size_t to = start;
        for (std::size_t from = order[to]; from != start; from = order[to]) {
            v[to] = std::move(v[from]);
            order[to] = to;
            to = from;
        }
        v[to] = std::move(held);
        order[to] = to;
    }
}

} // namespace

EntryListModel::EntryListModel(QObject* parent) : QAbstractListModel(parent) {}

EntryListModel::~EntryListModel() = default;

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto row = std::size_t(index.row());
    const zindra::CheatEntry& entry = entries_[row];
    switch (role) {
    case Qt::DisplayRole:
        return shownText(entry.Title, kShownTitleCharacters);
    case LinesRole: {
        const std::string_view text = entry.Lines.text();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case Qt::CheckStateRole:
        if (checkBoxes_)
            return checked_[row] ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool EntryListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    setChecked(index.row(), value.value<Qt::CheckState>() != Qt::Unchecked);
    return true;
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkBoxes_)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Giochi");
    return {};
}

void EntryListModel::clear()
{
    beginResetModel();
    entries_.clear();
    checked_.clear();
    endResetModel();
}

namespace {

// The entries in title order, equal titles in the order given. A collection
// saved by the program is in title order already: one pass over neighbouring
// titles shows it, and then the entries are taken as they are and no sort key
// is made at all; any other is sorted on all cores. sortedAt, when given,
// receives each entry's place in the order.
void sortInTitleOrder(std::vector<zindra::CheatEntry>& entries, std::vector<int>* sortedAt = nullptr)
{
    std::optional<std::vector<std::size_t>> order = zindra::titleOrderOf(entries);
    if (sortedAt) {
        sortedAt->resize(entries.size());
        for (std::size_t place = 0; place < entries.size(); ++place)
            (*sortedAt)[order ? (*order)[place] : place] = int(place);
    }
    if (order)
        putInOrder(entries, std::move(*order));
}

} // namespace

void EntryListModel::setEntries(std::vector<zindra::CheatEntry> entries)
{
    sortInTitleOrder(entries);
    std::vector<char> checked(entries.size(), 0);
    beginResetModel();
    entries_ = std::move(entries);
    checked_ = std::move(checked);
    endResetModel();
}

int EntryListModel::addEntry(zindra::CheatEntry entry)
{
    // After every equal title: upper bound.
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, entryLess);
    const int row = int(at - entries_.begin());
    beginInsertRows({}, row, row);
    entries_.insert(at, std::move(entry));
    checked_.insert(checked_.begin() + row, 0);
    endInsertRows();
    return row;
}

std::vector<int> EntryListModel::addEntries(std::vector<zindra::CheatEntry> entries)
{
    if (entries.empty())
        return {};
    // Each entry's place among the added ones, then its row in the list.
    std::vector<int> landed;
    sortInTitleOrder(entries, &landed);
    const int oldCount = int(entries_.size());
    const int newCount = oldCount + int(entries.size());

    // The rows arrive at the end, then one reordering puts them in place:
    // two signals whatever the number of entries, and views keep their
    // selection through the persistent indexes.
    beginInsertRows({}, oldCount, newCount - 1);
    entries_.reserve(std::size_t(newCount));
    std::move(entries.begin(), entries.end(), std::back_inserter(entries_));
    checked_.resize(std::size_t(newCount), 0);
    endInsertRows();
    for (int& row : landed)
        row += oldCount;
    if (oldCount == 0)
        return landed;

    // Where each row goes: a stable merge keeps old rows before new equal
    // ones, as addEntry would. merged[newRow] is the row before the move.
    std::vector<std::size_t> merged(std::size_t(newCount), 0);
    std::iota(merged.begin(), merged.end(), std::size_t(0));
    std::inplace_merge(merged.begin(), merged.begin() + oldCount, merged.end(),
                       [this](std::size_t a, std::size_t b) { return entryLess(entries_[a], entries_[b]); });
    if (std::is_sorted(merged.begin(), merged.end()))
        return landed; // every new title sorts after the old ones

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(static_cast<std::size_t>(newCount));
    for (int row = 0; row < newCount; ++row)
        newRowOf[merged[std::size_t(row)]] = row;
    putInOrder(entries_, merged);
    putInOrder(checked_, std::move(merged));
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(index.isValid() ? this->index(newRowOf[std::size_t(index.row())], index.column())
                                     : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    for (int& row : landed)
        row = newRowOf[std::size_t(row)];
    return landed;
}

const zindra::CheatEntry& EntryListModel::entry(int row) const
{
    return entries_.at(std::size_t(row));
}

void EntryListModel::setLines(int row, zindra::LineList lines)
{
    entries_.at(std::size_t(row)).Lines = std::move(lines);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {LinesRole});
}

int EntryListModel::setTitle(int row, std::string title)
{
    zindra::CheatEntry& entry = entries_.at(std::size_t(row));
    // The entry's place among the others, after every equal title.
    const auto less = [](const std::string& t, const zindra::CheatEntry& other) {
        return compareTitles(t, other.Title) < 0;
    };
    const auto before = entries_.begin() + row;
    int target = int(std::upper_bound(entries_.begin(), before, title, less) - entries_.begin());
    if (target == row)
        target = int(std::upper_bound(before + 1, entries_.end(), title, less) - entries_.begin()) - 1;

    entry.Title = std::move(title);
    if (target != row) {
        // Qt counts the destination before the move: below the row it is one further.
        const int destination = target > row ? target + 1 : target;
        beginMoveRows({}, row, row, {}, destination);
        const auto moveOne = [row, target](auto& v) {
            if (target > row)
                std::rotate(v.begin() + row, v.begin() + row + 1, v.begin() + target + 1);
            else
                std::rotate(v.begin() + target, v.begin() + row, v.begin() + row + 1);
        };
        moveOne(entries_);
        moveOne(checked_);
        endMoveRows();
    }
    const QModelIndex changed = index(target);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return target;
}

std::vector<const zindra::CheatEntry*> EntryListModel::entriesInOrder() const
{
    std::vector<const zindra::CheatEntry*> out;
    out.reserve(entries_.size());
    for (const zindra::CheatEntry& entry : entries_)
        out.push_back(&entry);
    return out;
}

int EntryListModel::findPrefix(const QString& prefix) const
{
    // A title's first characters are enough: as many as the prefix has UTF-16 units.
    const std::size_t characters = std::size_t(prefix.size());
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        const std::string_view start = zindra::utf8::prefix(entries_[row].Title, characters);
        if (QString::fromUtf8(start.data(), qsizetype(start.size())).startsWith(prefix, Qt::CaseInsensitive))
            return int(row);
    }
    return -1;
}

int EntryListModel::findTitle(std::string_view title) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [title](const zindra::CheatEntry& entry) { return entry.Title == title; });
    return found == entries_.end() ? -1 : int(found - entries_.begin());
}

void EntryListModel::setCheckBoxes(bool on)
{
    if (on == checkBoxes_)
        return;
    checkBoxes_ = on;
    std::fill(checked_.begin(), checked_.end(), 0);
    if (!entries_.empty())
        emit dataChanged(index(0), index(int(entries_.size()) - 1), {Qt::CheckStateRole});
}

bool EntryListModel::isChecked(int row) const
{
    return checkBoxes_ && checked_.at(std::size_t(row));
}

void EntryListModel::setChecked(int row, bool checked)
{
    char& tick = checked_.at(std::size_t(row));
    setCheckBoxes(true);
    if (bool(tick) == checked)
        return;
    tick = checked;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

void EntryListModel::checkRows(std::span<const int> rows)
{
    setCheckBoxes(true);
    int first = int(entries_.size());
    int last = -1;
    for (int row : rows) {
        char& tick = checked_.at(std::size_t(row));
        if (tick)
            continue;
        tick = 1;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0)
        emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

zindra::MergeOutcome EntryListModel::merge(std::span<const std::string_view> lines, zindra::LineAppender append)
{
    std::vector<zindra::CheatEntry*> rows;
    rows.reserve(entries_.size());
    for (zindra::CheatEntry& entry : entries_)
        rows.push_back(&entry);
    zindra::MergeOutcome outcome = zindra::mergeRecords(rows, lines, append);

    setCheckBoxes(false); // the marks of an earlier merge go
    if (!outcome.metRecord)
        return outcome;
    if (!outcome.extendedExisting.empty())
        emit dataChanged(index(int(outcome.extendedExisting.front())), index(int(outcome.extendedExisting.back())),
                         {LinesRole});
    setCheckBoxes(true); // every box unticked, the new entries' too
    // Ticked before the insert moves them: these are rows of the list as merged.
    checkRows(std::vector<int>(outcome.extendedExisting.begin(), outcome.extendedExisting.end()));
    const std::vector<int> addedRows = addEntries(std::move(outcome.added));
    outcome.added.clear();
    std::vector<int> extendedAdded;
    extendedAdded.reserve(outcome.extendedAdded.size());
    for (std::size_t i : outcome.extendedAdded)
        extendedAdded.push_back(addedRows[i]);
    checkRows(extendedAdded);
    return outcome;
}
