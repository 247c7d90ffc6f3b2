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

struct EntryListModel::Item {
    zindra::CheatEntry entry;
    bool checked = false;
};

namespace {

// Titles are compared directly where a few comparisons place one item. Sort
// keys pay only when a whole list is sorted, and are dropped after it.
int compareTitles(const std::string& a, const std::string& b)
{
    return zindra::TitleOrder::instance().compare(a, b);
}

constexpr auto itemLess = [](const auto& a, const auto& b) { return compareTitles(a->entry.Title, b->entry.Title) < 0; };

} // namespace

EntryListModel::EntryListModel(QObject* parent) : QAbstractListModel(parent) {}

EntryListModel::~EntryListModel() = default;

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Item& item = *items_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return shownText(item.entry.Title, kShownTitleCharacters);
    case LinesRole: {
        const std::string_view text = item.entry.Lines.text();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case Qt::CheckStateRole:
        if (checkBoxes_)
            return item.checked ? Qt::Checked : Qt::Unchecked;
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
    items_.clear();
    endResetModel();
}

namespace {

// Items for the entries, in title order, equal titles in the order given.
// A collection saved by the program is in title order already: one pass over
// neighbouring titles shows it, and then no sort key is made at all; any
// other is sorted on all cores.
// sortedAt, when given, receives each entry's place among the items.
template <typename Item>
std::vector<std::unique_ptr<Item>> makeItems(std::vector<zindra::CheatEntry>&& entries,
                                             std::vector<int>* sortedAt = nullptr)
{
    std::optional<std::vector<std::size_t>> sorted = zindra::titleOrderOf(entries);
    std::vector<std::size_t> order;
    if (sorted)
        order = std::move(*sorted);
    else {
        order.resize(entries.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
    }
    if (sortedAt)
        sortedAt->assign(entries.size(), 0);
    std::vector<std::unique_ptr<Item>> items;
    items.reserve(entries.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        const std::size_t from = order[place];
        auto item = std::make_unique<Item>();
        item->entry = std::move(entries[from]);
        items.push_back(std::move(item));
        if (sortedAt)
            (*sortedAt)[from] = int(place);
    }
    return items;
}

} // namespace

void EntryListModel::setEntries(std::vector<zindra::CheatEntry> entries)
{
    auto items = makeItems<Item>(std::move(entries));
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

int EntryListModel::addEntry(zindra::CheatEntry entry)
{
    auto item = std::make_unique<Item>();
    item->entry = std::move(entry);
    // After every equal title: upper bound.
    const auto at = std::upper_bound(items_.begin(), items_.end(), item, itemLess);
    const int row = int(at - items_.begin());
    beginInsertRows({}, row, row);
    items_.insert(at, std::move(item));
    endInsertRows();
    return row;
}

std::vector<int> EntryListModel::addEntries(std::vector<zindra::CheatEntry> entries)
{
    if (entries.empty())
        return {};
    // Each entry's place among the added ones, then its row in the list.
    std::vector<int> landed;
    auto added = makeItems<Item>(std::move(entries), &landed);
    const int oldCount = int(items_.size());
    const int newCount = oldCount + int(added.size());

    // The rows arrive at the end, then one reordering puts them in place:
    // two signals whatever the number of entries, and views keep their
    // selection through the persistent indexes.
    beginInsertRows({}, oldCount, newCount - 1);
    std::move(added.begin(), added.end(), std::back_inserter(items_));
    endInsertRows();
    for (int& row : landed)
        row += oldCount;
    if (oldCount == 0)
        return landed;

    // Where each row goes: a stable merge keeps old rows before new equal
    // ones, as addEntry would. merged[newRow] is the row before the move.
    std::vector<int> merged;
    merged.reserve(std::size_t(newCount));
    auto rows = [](int from, int to) {
        std::vector<int> r(static_cast<std::size_t>(to - from));
        for (int i = from; i < to; ++i)
            r[std::size_t(i - from)] = i;
        return r;
    };
    const std::vector<int> oldRows = rows(0, oldCount);
    const std::vector<int> newRows = rows(oldCount, newCount);
    std::merge(oldRows.begin(), oldRows.end(), newRows.begin(), newRows.end(),
               std::back_inserter(merged), [this](int a, int b) {
                   return compareTitles(items_[std::size_t(a)]->entry.Title, items_[std::size_t(b)]->entry.Title) < 0;
               });
    if (std::is_sorted(merged.begin(), merged.end()))
        return landed; // every new title sorts after the old ones

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(static_cast<std::size_t>(newCount));
    std::vector<std::unique_ptr<Item>> reordered(static_cast<std::size_t>(newCount));
    for (int row = 0; row < newCount; ++row) {
        const std::size_t from = std::size_t(merged[std::size_t(row)]);
        newRowOf[from] = row;
        reordered[std::size_t(row)] = std::move(items_[from]);
    }
    items_ = std::move(reordered);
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
    return items_.at(std::size_t(row))->entry;
}

void EntryListModel::setLines(int row, zindra::LineList lines)
{
    items_.at(std::size_t(row))->entry.Lines = std::move(lines);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {LinesRole});
}

int EntryListModel::setTitle(int row, std::string title)
{
    Item& item = *items_.at(std::size_t(row));
    // The item's place among the others, after every equal title.
    const auto less = [](const std::string& t, const auto& other) { return compareTitles(t, other->entry.Title) < 0; };
    const auto before = items_.begin() + row;
    int target = int(std::upper_bound(items_.begin(), before, title, less) - items_.begin());
    if (target == row)
        target = int(std::upper_bound(before + 1, items_.end(), title, less) - items_.begin()) - 1;

    item.entry.Title = std::move(title);
    if (target != row) {
        // Qt counts the destination before the move: below the row it is one further.
        const int destination = target > row ? target + 1 : target;
        beginMoveRows({}, row, row, {}, destination);
        auto moving = std::move(items_[std::size_t(row)]);
        items_.erase(items_.begin() + row);
        items_.insert(items_.begin() + target, std::move(moving));
        endMoveRows();
    }
    const QModelIndex changed = index(target);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return target;
}

std::vector<const zindra::CheatEntry*> EntryListModel::entriesInOrder() const
{
    std::vector<const zindra::CheatEntry*> out;
    out.reserve(items_.size());
    for (const auto& item : items_)
        out.push_back(&item->entry);
    return out;
}

int EntryListModel::findPrefix(const QString& prefix) const
{
    // A title's first characters are enough: as many as the prefix has UTF-16 units.
    const std::size_t characters = std::size_t(prefix.size());
    for (std::size_t row = 0; row < items_.size(); ++row) {
        const std::string_view start = zindra::utf8::prefix(items_[row]->entry.Title, characters);
        if (QString::fromUtf8(start.data(), qsizetype(start.size())).startsWith(prefix, Qt::CaseInsensitive))
            return int(row);
    }
    return -1;
}

void EntryListModel::setCheckBoxes(bool on)
{
    if (on == checkBoxes_)
        return;
    checkBoxes_ = on;
    for (auto& item : items_)
        item->checked = false;
    if (!items_.empty())
        emit dataChanged(index(0), index(int(items_.size()) - 1), {Qt::CheckStateRole});
}

bool EntryListModel::isChecked(int row) const
{
    return checkBoxes_ && items_.at(std::size_t(row))->checked;
}

void EntryListModel::setChecked(int row, bool checked)
{
    Item& item = *items_.at(std::size_t(row));
    setCheckBoxes(true);
    if (item.checked == checked)
        return;
    item.checked = checked;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

void EntryListModel::checkRows(std::span<const int> rows)
{
    setCheckBoxes(true);
    int first = int(items_.size());
    int last = -1;
    for (int row : rows) {
        Item& item = *items_.at(std::size_t(row));
        if (item.checked)
            continue;
        item.checked = true;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0)
        emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

zindra::MergeOutcome EntryListModel::merge(std::span<const std::string_view> lines, zindra::LineAppender append)
{
    std::vector<zindra::CheatEntry*> rows;
    rows.reserve(items_.size());
    for (auto& item : items_)
        rows.push_back(&item->entry);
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
