/*
 * Shows a list model through a filter model and translates between the two row numberings at its
 * borders. Qt works on the filter's rows; selection, current item and ticks are turned into rows
 * of the list before they are signalled. Mouse moves arm a single timer, and when it runs out the
 * row under the remembered point is selected by the same path as a selection made by the program.
 * A reset of the list, the pointer leaving or switching hover selection off disarms that timer.
 */
#include "platform/EntryListView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QToolTip>
#include <algorithm>

#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"

EntryListView::EntryListView(QWidget* parent) : EntryListView(nullptr, parent) {}

// Without a model given, the view makes one and owns it as its child. The filter is built from
// entries_, so entries_ must stay declared before filter_.
EntryListView::EntryListView(EntryListModel* entries, QWidget* parent)
    : QTreeView(parent)
    , entries_(entries ? entries : new EntryListModel(this))
    , filter_(new EntryFilterModel(*entries_, this))
{
    // setModel() creates the selection model that the connections below use; setting another model
    // later would leave them on the old one.
    setModel(filter_);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0); // the column follows even a 30-pixel list
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // a hundred thousand rows lay out at once
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);

    // The selection keeps its highlight when the focus goes elsewhere.
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &EntryListView::onSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &EntryListView::onCurrentChanged);
    // Connected to the list's model and not to the filter, so the rows are already the list's, and
    // a tick on a hidden row is reported too.
    connect(entries_, &QAbstractItemModel::dataChanged, this, &EntryListView::onDataChanged);
    connect(entries_, &QAbstractItemModel::modelReset, this, [this] {
        // The resting point would now pick a row of the new contents.
        hoverTimer_.stop();
        emit itemsReset();
    });
}

// With a query that shows only rows 3 and 7 of the list, the second row on screen is 1 for the
// filter and 7 here.
int EntryListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : filter_->sourceRow(rows.first().row());
}

void EntryListView::selectRow(int row)
{
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    // A hidden row has a negative place in the filter, which gives an invalid index; selecting
    // that clears the selection.
    selectShown(filter_->index(filter_->rowOfSource(row), 0));
}

void EntryListView::selectShown(const QModelIndex& shown)
{
    // Selects and makes current in one call, so both handlers below run for one choice.
    selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (shown.isValid())
        QTreeView::scrollTo(shown);
}

bool EntryListView::isShown(int row) const
{
    return filter_->rowOfSource(row) >= 0;
}

// Callers pass indexes of the list, Qt's own code passes the filter's. The index's model tells
// them apart, and an invalid index goes through unchanged.
QModelIndex EntryListView::shownIndex(const QModelIndex& index) const
{
    return index.model() == entries_ ? filter_->mapFromSource(index) : index;
}

QRect EntryListView::visualRect(const QModelIndex& index) const
{
    return QTreeView::visualRect(shownIndex(index));
}

void EntryListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTreeView::scrollTo(shownIndex(index), hint);
}

void EntryListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Qt takes every row of a range apart (its rectangle, its height), and a
    // merge ticks rows all over the list. Rows out of sight need no repaint
    // and, all of one height, no new size: only the rows on screen go on.
    if (topLeft.row() == bottomRight.row() || topLeft.parent().isValid()) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QRect shown = viewport()->rect();
    // Taken at the left edge, where the column is even when it is narrower than the view. If the
    // rows end above the bottom, that index is invalid and the last row stands in. With rows 0 to
    // 99999 changed and 40 to 70 on screen, only 40 to 70 go on.
    const QModelIndex top = indexAt(shown.topLeft());
    const QModelIndex bottom = indexAt(shown.bottomLeft());
    const int first = std::max(topLeft.row(), top.isValid() ? top.row() : 0);
    const int last = std::min(bottomRight.row(), bottom.isValid() ? bottom.row() : model()->rowCount() - 1);
    if (first > last)
        return;
    QTreeView::dataChanged(model()->index(first, topLeft.column()), model()->index(last, bottomRight.column()), roles);
}

void EntryListView::setHoverSelection(bool on)
{
    hoverSelection_ = on;
    if (!on)
        hoverTimer_.stop();
}

// Going from row 3 to row 7 reports 3, then 7; the change of current item then reports them again,
// so listeners must bear repeats.
void EntryListView::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    for (const QModelIndex& index : deselected.indexes())
        emit itemStateChanged(filter_->sourceRow(index.row()));
    for (const QModelIndex& index : selected.indexes())
        emit itemStateChanged(filter_->sourceRow(index.row()));
}

void EntryListView::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (previous.isValid())
        emit itemStateChanged(filter_->sourceRow(previous.row()));
    if (current.isValid())
        emit itemStateChanged(filter_->sourceRow(current.row()));
}

void EntryListView::onDataChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles)
{
    // A tick on one item is a change of its state. Switching the check boxes
    // on or off for the whole list is not reported item by item.
    if (first.row() == last.row() && roles.contains(Qt::CheckStateRole))
        emit itemStateChanged(first.row());
}

bool EntryListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        // The list's own hint, wherever the pointer is, rather than one per item.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
        // Handled here: the base class would ask the item under the pointer for its own hint.
        return true;
    }
    case QEvent::Leave:
        hoverTimer_.stop();
        break;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

void EntryListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The distance is measured from the anchor, not from the last move, so slow drift adds up.
    // From (100,50), a move to (102,52) is 4 and the wait goes on; (103,52) is 5 and starts it
    // again. Once the timer has fired, the next move of any size starts a new wait.
    if (hoverSelection_ && (!hoverTimer_.isActive() || (pos - hoverAnchor_).manhattanLength() > kHoverRectanglePx)) {
        hoverAnchor_ = pos;
        hoverTimer_.start(kHoverTimeMs, this);
    }
    QTreeView::mouseMoveEvent(event);
}

void EntryListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes with the release before listeners hear of the click.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit listClicked();
}

void EntryListView::timerEvent(QTimerEvent* event)
{
    // QTreeView runs timers of its own, which must still reach it.
    if (event->timerId() != hoverTimer_.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    // A basic timer repeats until stopped; one rest makes one selection.
    hoverTimer_.stop();
    hoverRested();
}

void EntryListView::hoverRested()
{
    // Looked up when the time is over, so after a scroll it is the row now at that point. Empty
    // space keeps the selection, and a row already selected is not scrolled again.
    const QModelIndex index = indexAt(hoverAnchor_);
    if (index.isValid() && !selectionModel()->isSelected(index))
        selectShown(index);
}
