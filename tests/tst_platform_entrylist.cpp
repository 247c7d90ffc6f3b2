// The list of games: title order, owned entries, moves that keep the
// selection, check boxes, and the view's selection, hover and hint.
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "platform/EntryListModel.h"
#include "platform/EntryListView.h"
#include "support/Entries.h"

using zindra::CheatEntry;

namespace {

// An entry whose second line tells entries with equal titles apart.
CheatEntry entry(const char* title, const char* tag = "")
{
    // Without a tag the entry still has two lines, the second one empty.
    return CheatEntry{title, zindra::LineList{title, tag}};
}

// Entries that hold their title as their only line, in the order given; sorting is left to the
// model.
std::vector<CheatEntry> entries(const QStringList& titles)
{
    std::vector<CheatEntry> out;
    for (const QString& t : titles)
        out.push_back(CheatEntry{t.toStdString(), zindra::LineList{t.toStdString()}});
    return out;
}

// Title and tag of every row: the entries themselves, not just their captions.
QStringList titlesAndTags(const EntryListModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const CheatEntry& e = model.entry(row);
        // The last line is the tag for entries made with entry(), and the title again for those
        // made with entries().
        out << QString::fromStdString(e.Title) + QLatin1Char('/') + QString::fromUtf8(e.Lines.back());
    }
    return out;
}

// Delivers the move straight to the widget, with no button held, so the result does not hang on
// where the real pointer is. The widget has handled it by the time this returns.
void sendMouseMove(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

class TestEntryList : public QObject {
    Q_OBJECT
private slots:
    void keepsTitleOrder_data();
    void keepsTitleOrder();
    void equalTitlesKeepTheirArrivalOrder();
    void addEntryPutsTheItemInItsPlace();
    void addEntriesMatchesAddingOneByOneAndKeepsTheSelection();
    void setTitleMovesTheItem_data();
    void setTitleMovesTheItem();
    void checkBoxes();
    void findPrefix_data();
    void findPrefix();

    void viewIsOneColumnWithHiddenHeader();
    void reportsStateChangesOfBothItems();
    void reportsAReplacementOfAllItems();
    void hoverSelectsTheItemUnderARestingPointer_data();
    void hoverSelectsTheItemUnderARestingPointer();
    void showsItsOwnHintOverItems();
    void reportsClicksAnywhere();
};

void TestEntryList::keepsTitleOrder_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("letters first, case decides only ties, lower first")
        << QStringList{"Zelda", "abc", "C", "b", "ABC", "abd", "zelda"}
        << QStringList{"abc", "ABC", "abd", "b", "C", "zelda", "Zelda"};
    QTest::newRow("an accent comes after the plain letter")
        << QStringList{"\u00e9a", "eb", "ea"} << QStringList{"ea", "\u00e9a", "eb"};
    QTest::newRow("the empty title first") << QStringList{"b", "", "a"} << QStringList{"", "a", "b"};
    QTest::newRow("digits before letters") << QStringList{"Zoo", "1942", "Asteroids"}
                                           << QStringList{"1942", "Asteroids", "Zoo"};
    // A saved collection comes in order: nothing to sort, and a single pair
    // out of place anywhere, the last one too, must still be seen.
    QTest::newRow("already in order, equal titles too")
        << QStringList{"", "abc", "ABC", "ABC", "b", "\u00e9a"} << QStringList{"", "abc", "ABC", "ABC", "b", "\u00e9a"};
    QTest::newRow("in order but the first pair") << QStringList{"b", "a", "c", "d"} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("in order but the last pair") << QStringList{"a", "b", "d", "c"} << QStringList{"a", "b", "c", "d"};
}

void TestEntryList::keepsTitleOrder()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);

    EntryListModel bulk;
    // The same titles go in twice, all at once here and one by one below, and both ways must end
    // in the same order.
    bulk.setEntries(entries(given));
    QCOMPARE(titles(bulk), expected);
    // Captions come through data() and entries through entry(); both must agree on the row.
    for (int row = 0; row < bulk.rowCount(); ++row)
        QCOMPARE(bulk.data(bulk.index(row), Qt::DisplayRole).toString(), expected[row]);

    EntryListModel oneByOne;
    // The temporary vector lives until the loop ends, so its entries can be moved out one at a
    // time.
    for (CheatEntry& e : entries(given))
        oneByOne.addEntry(std::move(e));
    QCOMPARE(titles(oneByOne), expected);
}

void TestEntryList::equalTitlesKeepTheirArrivalOrder()
{
    EntryListModel model;
    std::vector<CheatEntry> given;
    given.push_back(entry("Zelda", "1"));
    given.push_back(entry("Alpha", "a"));
    given.push_back(entry("Zelda", "2"));
    given.push_back(entry("Zelda", "3"));
    // The tags show what titles alone cannot: the three Zeldas must keep the order 1, 2, 3 while
    // Alpha moves ahead of them.
    model.setEntries(std::move(given));
    QCOMPARE(titlesAndTags(model), (QStringList{"Alpha/a", "Zelda/1", "Zelda/2", "Zelda/3"}));

    // The same when they come in order and need no sort.
    EntryListModel sorted;
    std::vector<CheatEntry> inOrder;
    inOrder.push_back(entry("Alpha", "a"));
    inOrder.push_back(entry("Zelda", "2"));
    inOrder.push_back(entry("Zelda", "1"));
    sorted.setEntries(std::move(inOrder));
    QCOMPARE(titlesAndTags(sorted), (QStringList{"Alpha/a", "Zelda/2", "Zelda/1"}));

    // A new entry goes after all its equals. With Alpha in row 0 and Zelda in rows 1 to 3, the
    // fourth Zelda lands in row 4; the second Alpha then takes row 1 and pushes the Zeldas down by
    // one.
    QCOMPARE(model.addEntry(entry("Zelda", "4")), 4);
    QCOMPARE(model.addEntry(entry("Alpha", "b")), 1);
    QCOMPARE(titlesAndTags(model), (QStringList{"Alpha/a", "Alpha/b", "Zelda/1", "Zelda/2", "Zelda/3", "Zelda/4"}));
}

void TestEntryList::addEntryPutsTheItemInItsPlace()
{
    EntryListModel model;
    model.setEntries(entries({"c", "a", "e"}));
    // Created after the list is filled, so it records the single addition and nothing before it.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    QCOMPARE(model.addEntry(entry("d")), 2);
    QCOMPARE(titles(model), (QStringList{"a", "c", "d", "e"}));
    QCOMPARE(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first row and last row; one new item in row 2
    // gives 2 for both.
    QCOMPARE(inserted[0][1].toInt(), 2);
    QCOMPARE(inserted[0][2].toInt(), 2);
    QCOMPARE(model.entry(2).Lines.toVector(), (std::vector<std::string>{"d", ""}));
}

void TestEntryList::addEntriesMatchesAddingOneByOneAndKeepsTheSelection()
{
    // Titles with many repeats, in no order, some before and some after the old ones.
    auto batch = [](int count, int seed, const char* tag) {
        // The same seed gives the same batch, which lets both models receive equal entries from
        // separate calls. There are only seven titles, a to g, so 40 or 60 entries must repeat
        // them, and the numbered tags tell the repeats apart. The unsigned arithmetic wraps around
        // by definition, and the title comes from the upper bits because the low bits of such a
        // generator repeat quickly.
        std::vector<CheatEntry> out;
        unsigned x = unsigned(seed);
        for (int i = 0; i < count; ++i) {
            x = x * 1103515245u + 12345u;
            const std::string title(1, char('a' + (x >> 16) % 7));
            out.push_back(CheatEntry{title, zindra::LineList{title, std::string(tag) + std::to_string(i)}});
        }
        return out;
    };

    EntryListView view;
    EntryListModel& bulk = *view.entries();
    bulk.setEntries(batch(40, 1, "old"));
    EntryListModel oneByOne;
    oneByOne.setEntries(batch(40, 1, "old"));

    view.selectRow(17);
    // Copied into a string of its own, so it does not depend on storage that adding entries may
    // move.
    const std::string selectedTag(bulk.entry(17).Lines.back());
    QSignalSpy inserted(&bulk, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&bulk, &QAbstractItemModel::modelReset);

    bulk.addEntries(batch(60, 2, "new"));
    for (CheatEntry& e : batch(60, 2, "new"))
        oneByOne.addEntry(std::move(e));

    QCOMPARE(titlesAndTags(bulk), titlesAndTags(oneByOne));
    // All 60 entries are announced in one insertion, although they belong in many places. A reset
    // would not do instead, as it makes the view lose its selection.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(bulk.rowCount(), 100);
    // The selection stays on the same entry, wherever it moved.
    QVERIFY(view.selectedRow() >= 0);
    QCOMPARE(std::string(bulk.entry(view.selectedRow()).Lines.back()), selectedTag);
    // The current item must follow along with the selection, or the keyboard would go on from
    // another row.
    QCOMPARE(view.currentIndex().row(), view.selectedRow());
}

void TestEntryList::setTitleMovesTheItem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("newRow");
    QTest::addColumn<QStringList>("order");
    // The list starts as b, d, f.
    QTest::newRow("up to the top") << 2 << "a" << 0 << QStringList{"a", "b", "d"};
    // The new row is counted after the move: b leaves row 0, d and f move up to rows 0 and 1, and
    // the retitled entry lands in row 2, not 3.
    QTest::newRow("down to the end") << 0 << "g" << 2 << QStringList{"d", "f", "g"};
    QTest::newRow("down into the middle") << 0 << "e" << 1 << QStringList{"d", "e", "f"};
    QTest::newRow("stays") << 1 << "c" << 1 << QStringList{"b", "c", "f"};
    // The retitled b goes behind the d already there, just as a newly added entry would.
    QTest::newRow("after an equal title") << 0 << "d" << 1 << QStringList{"d", "d", "f"};
    QTest::newRow("before a title it now precedes") << 2 << "c" << 1 << QStringList{"b", "c", "d"};
}

void TestEntryList::setTitleMovesTheItem()
{
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(int, newRow);
    QFETCH(QStringList, order);

    EntryListView view;
    EntryListModel& model = *view.entries();
    // Given out of order on purpose: the rows in the table refer to the sorted list, so row 2 is
    // "f", the first one given.
    model.setEntries(entries({"f", "b", "d"}));
    view.selectRow(row);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.setTitle(row, title.toStdString()), newRow);
    QCOMPARE(titles(model), order);
    // The entry moved with its caption: its lines are those it had.
    QCOMPARE(model.data(model.index(newRow), Qt::DisplayRole).toString(), title);
    // The selection was set on the old row and has to travel with the entry.
    QCOMPARE(view.selectedRow(), newRow);
    // One change is reported, and for the row where the entry ended up; the old row may by now
    // belong to another entry.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), newRow);
}

void TestEntryList::checkBoxes()
{
    EntryListModel model;
    model.setEntries(entries({"a", "b", "c"}));
    QVERIFY(!model.checkBoxes());
    // An invalid value for the check state tells a view to draw no box, which is different from an
    // unticked one.
    QVERIFY(!model.data(model.index(1), Qt::CheckStateRole).isValid());
    QVERIFY(!(model.flags(model.index(1)) & Qt::ItemIsUserCheckable));

    // A tick while they are off switches them on, the others unticked.
    model.setChecked(1, true);
    QVERIFY(model.checkBoxes());
    QVERIFY(model.isChecked(1));
    QVERIFY(!model.isChecked(0));
    QCOMPARE(model.data(model.index(1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(model.data(model.index(2), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    // Row 0 was never ticked, yet it can be now: the boxes come on for the whole list.
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsUserCheckable);

    // The view ticks through setData.
    QVERIFY(model.setData(model.index(2), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.isChecked(2));

    // Off and on again: every tick is gone.
    model.setCheckBoxes(false);
    // Switching the boxes off hides no tick for later; each one reads as unticked at once and
    // stays so.
    QVERIFY(!model.isChecked(1));
    model.setCheckBoxes(true);
    QVERIFY(!model.isChecked(1) && !model.isChecked(2));
    // Unticking while off switches them on too.
    model.setCheckBoxes(false);
    model.setChecked(0, false);
    QVERIFY(model.checkBoxes());
}

void TestEntryList::findPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("row");
    // Order: "", "abc", "Abd", "Zelda", "zz"
    QTest::newRow("empty prefix: the first entry") << "" << 0;
    QTest::newRow("case ignored") << "AB" << 1;
    QTest::newRow("first of several") << "ab" << 1;
    // "abc" in row 1 shares only the first two letters, so the search goes on to "Abd" in row 2.
    QTest::newRow("longer prefix") << "abd" << 2;
    QTest::newRow("upper case title") << "zEL" << 3;
    QTest::newRow("no title") << "x" << -1;
    // The title has to begin with the prefix, not the other way round: "abc" begins "abcde" but is
    // no match.
    QTest::newRow("longer than every title") << "abcde" << -1;
}

void TestEntryList::findPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(int, row);
    EntryListModel model;
    // Filled out of order, so the expected rows are those of the sorted list.
    model.setEntries(entries({"zz", "Zelda", "Abd", "", "abc"}));
    QCOMPARE(model.findPrefix(prefix), row);
}

void TestEntryList::viewIsOneColumnWithHiddenHeader()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b"}));
    QCOMPARE(view.model()->columnCount(), 1);
    QVERIFY(view.isHeaderHidden());
    // The model still has a heading to give, although the view does not show it.
    QCOMPARE(view.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Giochi"));
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    // Editing is ruled out twice, by the view's triggers and by the item's own flags.
    QVERIFY(!(view.model()->flags(view.model()->index(0, 0)) & Qt::ItemIsEditable));
    // The selection looks the same with or without the focus.
    QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::Highlight),
             view.palette().color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::HighlightedText),
             view.palette().color(QPalette::Active, QPalette::HighlightedText));
    view.setColumnWidth(157);
    QCOMPARE(view.columnWidth(), 157);
}

void TestEntryList::reportsStateChangesOfBothItems()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b", "c"}));
    view.selectRow(0);
    // Starts after row 0 is selected, so it sees only the change from row 0 to row 2.
    QSignalSpy changed(&view, &EntryListView::itemStateChanged);

    view.selectRow(2);
    // Gathered in a set because the order of the reports, and a repeated one, do not matter: row 0
    // lost the selection and row 2 gained it.
    QSet<int> rows;
    for (const QList<QVariant>& args : changed)
        rows.insert(args[0].toInt());
    QCOMPARE(rows, (QSet<int>{0, 2}));
    QCOMPARE(view.selectedRow(), 2);

    changed.clear();
    view.entries()->setChecked(1, true);
    // This tick also switches the boxes on for the whole list, yet only the ticked row is
    // reported.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toInt(), 1);
}

void TestEntryList::reportsAReplacementOfAllItems()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b"}));
    view.selectRow(1);
    QSignalSpy reset(&view, &EntryListView::itemsReset);
    view.entries()->setEntries(entries({"c", "d", "e"}));
    QCOMPARE(reset.size(), 1);
    // The new list has a row 1 too, but the selection belonged to an entry that is gone and must
    // not pass to its successor.
    QCOMPARE(view.selectedRow(), -1);
}

void TestEntryList::hoverSelectsTheItemUnderARestingPointer_data()
{
    QTest::addColumn<bool>("movesOn");
    QTest::addColumn<bool>("onAnItem");
    QTest::addColumn<int>("selected");
    QTest::newRow("rests on an item") << false << true << 1;
    // The pointer leaves "b" in row 1 early and then rests on "c" in row 2, so only row 2 may be
    // selected.
    QTest::newRow("moves on before the hover time") << true << true << 2;
    QTest::newRow("rests below the items") << false << false << -1;
}

void TestEntryList::hoverSelectsTheItemUnderARestingPointer()
{
    QFETCH(bool, movesOn);
    QFETCH(bool, onAnItem);
    QFETCH(int, selected);

    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b", "c"}));
    view.show();
    // The points used below are taken from the window's layout, so it has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy changed(&view, &EntryListView::itemStateChanged);
    const QRect second = view.visualRect(view.entries()->index(1));
    // Five pixels above the lower edge of a view 300 high, well below its three short rows.
    const QPoint start = onAnItem ? second.center() : QPoint(20, view.viewport()->height() - 5);
    sendMouseMove(view.viewport(), start);
    QCOMPARE(view.selectedRow(), -1); // passing over selects nothing
    if (movesOn) {
        // A quarter of the hover time is too short for the first item to be selected before the
        // pointer moves on.
        QTest::qWait(kHoverTimeMs / 4);
        sendMouseMove(view.viewport(), view.visualRect(view.entries()->index(2)).center());
    }
    // The wait ends as soon as the row matches; five hover times leave room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(view.selectedRow(), selected, kHoverTimeMs * 5);
    if (selected < 0) {
        // With -1 expected, the check above passes at once because nothing was selected to begin
        // with. Only waiting past the hover time shows that nothing gets selected later.
        QTest::qWait(kHoverTimeMs * 2);
        QCOMPARE(view.selectedRow(), -1);
    }
    // The item the pointer only passed over never changed state.
    if (movesOn) {
        for (const QList<QVariant>& args : changed)
            QVERIFY(args[0].toInt() != 1);
    }
}

void TestEntryList::showsItsOwnHintOverItems()
{
    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b"}));
    view.setToolTip(QStringLiteral("Zelda"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QPoint onItem = view.visualRect(view.entries()->index(0)).center();
    // Sent by hand to the viewport, where events over items arrive, so the test need not wait for
    // the usual tool tip delay.
    QHelpEvent help(QEvent::ToolTip, onItem, view.viewport()->mapToGlobal(onItem));
    QCoreApplication::sendEvent(view.viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Zelda"));
    // The tool tip belongs to the whole application and could otherwise still be up in the next
    // test.
    QToolTip::hideText();
}

void TestEntryList::reportsClicksAnywhere()
{
    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b"}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &EntryListView::listClicked);

    // A click on an item does both things: it is reported and it selects the row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.entries()->index(1)).center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(view.selectedRow(), 1);
    // Below the last item there is nothing to select, but the click still counts, raising the
    // total from one to two.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, view.viewport()->height() - 5));
    QCOMPARE(clicked.size(), 2);
}

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestEntryList)
#include "tst_platform_entrylist.moc"
