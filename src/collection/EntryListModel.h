#pragma once
// The items of an entry list: each carries and owns one CheatEntry, and the
// rows are always in title order. Bulk operations sort once, so filling a list
// of 100,000 games costs one sort, not one per item.
#include <QAbstractListModel>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/CheatEntry.h"
#include "database/Merge.h"

// An item's caption is its entry's title as shown (ShownText.h): a title of
// thousands of characters is shown cut.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The role whose data changes when an entry's lines change: its whole text.
    static constexpr int LinesRole = Qt::UserRole + 1;

    explicit EntryListModel(QObject* parent = nullptr);
    ~EntryListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The one column's caption, "Giochi" (the views keep their header hidden).
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Removes every item; their entries go with them.
    void clear();
    // Replaces all items with these entries, in title order. Entries whose
    // titles compare equal keep the order they came in.
    void setEntries(std::vector<zindra::CheatEntry> entries);
    // Adds one entry at its place in title order (after equal titles); returns its row.
    int addEntry(zindra::CheatEntry entry);
    // Adds many at once, each at its place as addEntry would put it. Returns
    // the row where each entry landed, in the order they were given.
    std::vector<int> addEntries(std::vector<zindra::CheatEntry> entries);

    const zindra::CheatEntry& entry(int row) const;
    // The entry's text changes; its title and place stay.
    void setLines(int row, zindra::LineList lines);
    // The caption changes: the entry's Title becomes title and the item moves
    // to its new place. Returns the new row.
    int setTitle(int row, std::string title);
    // Merges the records of a new cheats file's lines into the entries (see
    // zindra::mergeRecords): the extended entries change in place, the new
    // ones take their places, and the check boxes come on ticked at exactly
    // the entries this merge extended, or stay off when it met no record.
    // Bulk steps only: a merge may bring tens of thousands of entries.
    zindra::MergeOutcome merge(std::span<const std::string_view> lines, zindra::LineAppender append);
    // Entries in list order, for writing the collection.
    std::vector<const zindra::CheatEntry*> entriesInOrder() const;
    // First row (in list order) whose title begins with prefix, letter case
    // ignored; -1 when none.
    int findPrefix(const QString& prefix) const;
    // First row (in list order) whose title is exactly title; -1 when none.
    int findTitle(std::string_view title) const;

    // Check boxes: off by default. Ticking or unticking an item while they are
    // off switches them on, every item unticked first.
    bool checkBoxes() const { return checkBoxes_; }
    void setCheckBoxes(bool on);
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    // Ticks these rows with one change signal for them all (a merge ticks
    // thousands); switches the check boxes on first, as setChecked does.
    void checkRows(std::span<const int> rows);

private:
    // Row by row, in title order: the entries themselves, held by value so
    // that a list read in title order is taken as it comes, without a copy.
    std::vector<zindra::CheatEntry> entries_;
    std::vector<char> checked_; // a tick for each row, when the boxes are on
    bool checkBoxes_ = false;
};
