#pragma once
// The list of games as the windows show it: one column ("Giochi") in report
// style with its header hidden, over an EntryListModel that the view owns.
// Single selection that stays highlighted without the focus, no editing in
// place, hover selection (the item under a resting pointer becomes selected
// after the system's hover time) and a hint of its own for the whole list.
//
// The view shows the list through its filter (the search field's query):
// with no query, every row. Its rows on screen are the filter's, but
// whatever the view tells or is told about rows (selectedRow, selectRow,
// itemStateChanged, an index of the list for visualRect or scrollTo) is in
// rows of the list, which the windows and the collection use.
#include <QBasicTimer>
#include <QPoint>
#include <QTreeView>

class EntryFilterModel;
class EntryListModel;

// The system's hover time: how long the pointer must rest on an item.
inline constexpr int kHoverTimeMs = 400;
// How far the pointer may stray and still count as resting.
inline constexpr int kHoverRectanglePx = 4;

class EntryListView : public QTreeView {
    Q_OBJECT
public:
    // A list over its own, empty model.
    explicit EntryListView(QWidget* parent = nullptr);
    // A list that shows entries, a model that outlives it.
    EntryListView(EntryListModel* entries, QWidget* parent);

    EntryListModel* entries() const { return entries_; }
    // The rows shown: those that match the search field's query.
    EntryFilterModel* filter() const { return filter_; }

    // The selected row of the list, or -1.
    int selectedRow() const;
    // Selects a row of the list and scrolls it into view; -1, or a row the
    // filter hides, leaves nothing selected.
    void selectRow(int row);
    // Whether the filter shows this row of the list.
    bool isShown(int row) const;

    // Indexes of the list are taken for the rows where they are shown.
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // A change over many rows costs the rows on screen only.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    int columnWidth() const { return QTreeView::columnWidth(0); }
    void setColumnWidth(int width) { QTreeView::setColumnWidth(0, width); }
    // The column takes the list's width less 4 pixels.
    void fitColumnToWidth() { setColumnWidth(width() - 4); }

    // Hover selection is on unless switched off (the update window's list has none).
    void setHoverSelection(bool on);

signals:
    // An item's state changed (row: its row of the list): it was selected or
    // unselected, became or stopped being the current item, or was ticked or
    // unticked. One choice of an item raises this for the old item and for
    // the new one.
    void itemStateChanged(int row);
    // Every item was replaced (a build): nothing is selected any more.
    void itemsReset();
    // A click with the left button anywhere in the list, on an item or not.
    void listClicked();

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onDataChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles);
    void hoverRested();
    void selectShown(const QModelIndex& shown);
    // The index the view shows for an index of the list, or of its own.
    QModelIndex shownIndex(const QModelIndex& index) const;

    EntryListModel* entries_;
    EntryFilterModel* filter_;
    QBasicTimer hoverTimer_;
    QPoint hoverAnchor_;
    bool hoverSelection_ = true;
};
