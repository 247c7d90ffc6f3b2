// The list of games as the windows show it: one column, selection, hover
// selection, its own hint, clicks.
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "support/Entries.h"
#include "support/Mouse.h"

using zindra::CheatEntry;

namespace {

// Where a widget was painted, all its paint events together.
class PaintedRegion : public QObject {
public:
    // The filter sees the widget's events from here on, so paints that came before are not
    // counted.
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // False lets the event go on to the widget, which is painted as usual.
        return false;
    }
};

std::vector<CheatEntry> numberedGames(int count)
{
    std::vector<CheatEntry> games;
    // The padding to four digits ("Game 0007") makes the order of the titles the same as that of
    // the numbers.
    for (int i = 0; i < count; ++i)
        games.push_back({QStringLiteral("Game %1").arg(i, 4, 10, QLatin1Char('0')).toStdString(), {}});
    return games;
}

} // namespace

class TestEntryListView : public QObject {
    Q_OBJECT
private slots:
    void viewIsOneColumnWithHiddenHeader();
    void reportsStateChangesOfBothItems();
    void reportsAReplacementOfAllItems();
    void hoverSelectsTheItemUnderARestingPointer_data();
    void hoverSelectsTheItemUnderARestingPointer();
    void showsItsOwnHintOverItems();
    void reportsClicksAnywhere();
    void rowsAreTheListsUnderAQuery();
    void aChangeOverManyRowsRepaintsTheRowsOnScreen_data();
    void aChangeOverManyRowsRepaintsTheRowsOnScreen();
};

void TestEntryListView::viewIsOneColumnWithHiddenHeader()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b"}));
    QCOMPARE(view.model()->columnCount(), 1);
    QVERIFY(view.isHeaderHidden());
    // The header is hidden but its text must still be in the model.
    QCOMPARE(view.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Giochi"));
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(view.model()->flags(view.model()->index(0, 0)) & Qt::ItemIsEditable));
    // The selection looks the same with or without the focus.
    QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::Highlight),
             view.palette().color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::HighlightedText),
             view.palette().color(QPalette::Active, QPalette::HighlightedText));
    view.setColumnWidth(157);
    QCOMPARE(view.columnWidth(), 157);
}

void TestEntryListView::reportsStateChangesOfBothItems()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b", "c"}));
    // Selected before the spy exists, so that only the change from row 0 to row 2 is recorded.
    view.selectRow(0);
    QSignalSpy changed(&view, &EntryListView::itemStateChanged);

    view.selectRow(2);
    // A set, because neither the order of the signals nor a repeated one for the same row matters.
    QSet<int> rows;
    for (const QList<QVariant>& args : changed)
        rows.insert(args[0].toInt());
    QCOMPARE(rows, (QSet<int>{0, 2}));
    QCOMPARE(view.selectedRow(), 2);

    // Emptied so that the tick is counted alone: it must report its own row once and not the
    // selected one.
    changed.clear();
    view.entries()->setChecked(1, true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toInt(), 1);
}

void TestEntryListView::reportsAReplacementOfAllItems()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b"}));
    view.selectRow(1);
    QSignalSpy reset(&view, &EntryListView::itemsReset);
    view.entries()->setEntries(entries({"c", "d", "e"}));
    QCOMPARE(reset.size(), 1);
    // Row 1 exists in the new list too, but the selection belonged to the old entry and is not
    // carried over.
    QCOMPARE(view.selectedRow(), -1);
}

void TestEntryListView::hoverSelectsTheItemUnderARestingPointer_data()
{
    QTest::addColumn<bool>("movesOn");
    QTest::addColumn<bool>("onAnItem");
    // The row expected in the end: 1 is "b", 2 is "c", and -1 is no selection.
    QTest::addColumn<int>("selected");
    QTest::newRow("rests on an item") << false << true << 1;
    QTest::newRow("moves on before the hover time") << true << true << 2;
    QTest::newRow("rests below the items") << false << false << -1;
}

void TestEntryListView::hoverSelectsTheItemUnderARestingPointer()
{
    QFETCH(bool, movesOn);
    QFETCH(bool, onAnItem);
    QFETCH(int, selected);

    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b", "c"}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy changed(&view, &EntryListView::itemStateChanged);
    const QRect second = view.visualRect(view.entries()->index(1));
    // Three rows do not fill a view 300 high, so a point 5 above the bottom edge lies on no item.
    const QPoint start = onAnItem ? second.center() : QPoint(20, view.viewport()->height() - 5);
    sendMouseMove(view.viewport(), start);
    QCOMPARE(view.selectedRow(), -1); // passing over selects nothing
    if (movesOn) {
        // A quarter of the hover time: the pointer leaves the second item well before it could be
        // selected.
        QTest::qWait(kHoverTimeMs / 4);
        sendMouseMove(view.viewport(), view.visualRect(view.entries()->index(2)).center());
    }
    QTRY_COMPARE_WITH_TIMEOUT(view.selectedRow(), selected, kHoverTimeMs * 5);
    // With -1 expected the check above passes at once, since nothing is selected yet. Only waiting
    // past the hover time shows that nothing gets selected later.
    if (selected < 0) {
        QTest::qWait(kHoverTimeMs * 2);
        QCOMPARE(view.selectedRow(), -1);
    }
    // The item the pointer only passed over never changed state.
    if (movesOn) {
        for (const QList<QVariant>& args : changed)
            QVERIFY(args[0].toInt() != 1);
    }
}

void TestEntryListView::showsItsOwnHintOverItems()
{
    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b"}));
    // The hint is set on the view, not on an item, and must still appear over one.
    view.setToolTip(QStringLiteral("Zelda"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QPoint onItem = view.visualRect(view.entries()->index(0)).center();
    // Sent by hand in place of the event Qt makes when the pointer rests; it carries the place
    // both in the viewport and on the screen.
    QHelpEvent help(QEvent::ToolTip, onItem, view.viewport()->mapToGlobal(onItem));
    QCoreApplication::sendEvent(view.viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Zelda"));
    // The tip is the application's, not the view's, so it is taken down before the next test.
    QToolTip::hideText();
}

void TestEntryListView::reportsClicksAnywhere()
{
    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b"}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &EntryListView::listClicked);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.entries()->index(1)).center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(view.selectedRow(), 1);
    // Below the last item: the click must be told even though it hits no row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, view.viewport()->height() - 5));
    QCOMPARE(clicked.size(), 2);
}

// Under a query the view shows fewer rows, but what it tells and is told is
// in rows of the list.
void TestEntryListView::rowsAreTheListsUnderAQuery()
{
    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"Arkanoid", "Mario", "Pong", "Super Mario", "Zelda"}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Matches Mario and Super Mario whatever the case. From here view.model() counts the two rows
    // shown, while entries() still counts all five.
    view.filter()->setQuery("mario");
    QCOMPARE(view.model()->rowCount(), 2);
    QSignalSpy changed(&view, &EntryListView::itemStateChanged);

    view.selectRow(3); // Super Mario, shown second
    QCOMPARE(view.selectedRow(), 3);
    QCOMPARE(view.currentIndex().row(), 1);
    // Without this the loop below would also pass when no signal came.
    QVERIFY(!changed.isEmpty());
    for (const QList<QVariant>& args : changed)
        QCOMPARE(args[0].toInt(), 3);
    QVERIFY(view.isShown(3) && !view.isShown(4));
    // An index of the list is taken where its row is shown.
    QCOMPARE(view.visualRect(view.entries()->index(3)), view.visualRect(view.model()->index(1, 0)));
    QVERIFY(view.visualRect(view.entries()->index(4)).isEmpty());

    view.selectRow(4); // Zelda, hidden: nothing selected
    // The earlier selection of Super Mario does not stay either.
    QCOMPARE(view.selectedRow(), -1);

    // A click on the first row shown selects Mario.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(0, 0)).center());
    QCOMPARE(view.selectedRow(), 1);
    // Without the query Mario moves from the first row shown to the second, while its row in the
    // list stays 1.
    view.filter()->setQuery("");
    QCOMPARE(view.selectedRow(), 1);
    QCOMPARE(view.currentIndex().row(), 1);
}

void TestEntryListView::aChangeOverManyRowsRepaintsTheRowsOnScreen_data()
{
    // Rows ticked at once: the model reports one change from the first to the last.
    QTest::addColumn<std::vector<int>>("ticked");
    // Row 505 is in every case, as it is the one watched on screen; the others stretch the
    // reported range past the top or the bottom of the view, or keep it inside.
    QTest::newRow("from the first row to the last") << std::vector<int>{0, 505, 1999};
    QTest::newRow("from above the view into it") << std::vector<int>{3, 505};
    QTest::newRow("from the view to below it") << std::vector<int>{505, 1500};
    QTest::newRow("within the view") << std::vector<int>{505, 507};
}

// A merge ticks games all over the list; those on screen must show their tick.
void TestEntryListView::aChangeOverManyRowsRepaintsTheRowsOnScreen()
{
    QFETCH(std::vector<int>, ticked);
    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(numberedGames(2000));
    // Without check boxes there would be no tick to paint.
    view.entries()->setCheckBoxes(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // With row 504 at the top, row 505 is the second one down and lies wholly in view.
    view.scrollTo(view.entries()->index(504), QAbstractItemView::PositionAtTop);
    // Lets the painting caused by the scrolling finish before PaintedRegion starts to count, or it
    // would pass for the repaint after the ticks.
    QCoreApplication::processEvents();
    const QRect onScreen = view.visualRect(view.entries()->index(505));
    QVERIFY(view.viewport()->rect().contains(onScreen));

    PaintedRegion painted(view.viewport());
    view.entries()->checkRows(ticked);
    // The whole rectangle of the row must have been painted; a part of it is not enough.
    QTRY_VERIFY((painted.region & onScreen) == QRegion(onScreen));
    // The model must hold the tick as well, so that the repaint had something new to show.
    QCOMPARE(view.entries()->data(view.entries()->index(505), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

QTEST_MAIN(TestEntryListView)
#include "tst_platform_entrylistview.moc"
