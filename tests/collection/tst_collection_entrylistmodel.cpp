// The entries of a list: title order, owned entries, moves that keep the
// selection, check boxes, and the search by prefix.
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include "collection/EntryListModel.h"
#include "collection/ShownText.h"
#include "support/Entries.h"

using zindra::CheatEntry;

namespace {

// An entry whose second line tells entries with equal titles apart.
CheatEntry entry(const char* title, const char* tag = "")
{
    // The title also becomes the first line, and the tag is always added as the second. With the
    // default tag the second line is empty but still there, so entry("d") has the lines "d" and
    // "".
    return CheatEntry{title, zindra::LineList{title, tag}};
}

// Title and tag of every row: the entries themselves, not just their captions.
QStringList titlesAndTags(const EntryListModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const CheatEntry& e = model.entry(row);
        // The last line is the tag for entries built by entry() or by the batch lambda further
        // down, so two entries titled Zelda show up as "Zelda/1" and "Zelda/2".
        out << QString::fromStdString(e.Title) + QLatin1Char('/') + QString::fromUtf8(e.Lines.back());
    }
    return out;
}

} // namespace

// Qt Test runs a slot once for each row its _data twin adds, and a slot without a twin once. The
// class has no fields: each test builds its own model, so nothing carries over from one row or
// test to the next.
class TestEntryListModel : public QObject {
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
    void aLongTitleIsShownCut_data();
    void aLongTitleIsShownCut();
};

void TestEntryListModel::keepsTitleOrder_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");
    // By character code "C" would come before "b" and "ABC" before "abc". Here case counts only
    // once the letters are equal, so "ABC" sits between "abc" and "abd".
    QTest::newRow("letters first, case decides only ties, lower first")
        << QStringList{"Zelda", "abc", "C", "b", "ABC", "abd", "zelda"}
        << QStringList{"abc", "ABC", "abd", "b", "C", "zelda", "Zelda"};
    // The accent weighs less than the letters after it: "éa" goes before "eb", although é has a
    // higher code than any plain letter.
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

void TestEntryListModel::keepsTitleOrder()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);

    EntryListModel bulk;
    bulk.setEntries(entries(given));
    QCOMPARE(titles(bulk), expected);
    // The sizes are known to match by now, since a failed QCOMPARE leaves the function, so
    // expected[row] stays in range.
    for (int row = 0; row < bulk.rowCount(); ++row)
        QCOMPARE(bulk.data(bulk.index(row), Qt::DisplayRole).toString(), expected[row]);

    // The same expected order has to come out of single insertions, so the place addEntry picks
    // must agree with the order setEntries gives.
    EntryListModel oneByOne;
    for (CheatEntry& e : entries(given))
        oneByOne.addEntry(std::move(e));
    QCOMPARE(titles(oneByOne), expected);
}

void TestEntryListModel::equalTitlesKeepTheirArrivalOrder()
{
    EntryListModel model;
    std::vector<CheatEntry> given;
    given.push_back(entry("Zelda", "1"));
    given.push_back(entry("Alpha", "a"));
    given.push_back(entry("Zelda", "2"));
    given.push_back(entry("Zelda", "3"));
    model.setEntries(std::move(given));
    QCOMPARE(titlesAndTags(model), (QStringList{"Alpha/a", "Zelda/1", "Zelda/2", "Zelda/3"}));

    // The same when they come in order and need no sort.
    EntryListModel sorted;
    // The tags run against their own order, 2 before 1, so a model that ordered equal titles by
    // their lines would be noticed.
    std::vector<CheatEntry> inOrder;
    inOrder.push_back(entry("Alpha", "a"));
    inOrder.push_back(entry("Zelda", "2"));
    inOrder.push_back(entry("Zelda", "1"));
    sorted.setEntries(std::move(inOrder));
    QCOMPARE(titlesAndTags(sorted), (QStringList{"Alpha/a", "Zelda/2", "Zelda/1"}));

    // A new entry goes after the last one with an equal title: the Zeldas fill rows 1 to 3, so the
    // fourth gets row 4. The second Alpha then takes row 1 and pushes all of them down by one.
    QCOMPARE(model.addEntry(entry("Zelda", "4")), 4);
    QCOMPARE(model.addEntry(entry("Alpha", "b")), 1);
    QCOMPARE(titlesAndTags(model), (QStringList{"Alpha/a", "Alpha/b", "Zelda/1", "Zelda/2", "Zelda/3", "Zelda/4"}));
}

void TestEntryListModel::addEntryPutsTheItemInItsPlace()
{
    EntryListModel model;
    model.setEntries(entries({"c", "a", "e"}));
    // Created after setEntries, so that it counts only what addEntry signals.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    QCOMPARE(model.addEntry(entry("d")), 2);
    QCOMPARE(titles(model), (QStringList{"a", "c", "d", "e"}));
    QCOMPARE(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first row and last row; first and last both being
    // 2 means exactly one row was announced.
    QCOMPARE(inserted[0][1].toInt(), 2);
    QCOMPARE(inserted[0][2].toInt(), 2);
    QCOMPARE(model.entry(2).Lines.toVector(), (std::vector<std::string>{"d", ""}));
}

void TestEntryListModel::addEntriesMatchesAddingOneByOneAndKeepsTheSelection()
{
    // Titles with many repeats, in no order, some before and some after the old ones.
    auto batch = [](int count, int seed, const char* tag) {
        std::vector<CheatEntry> out;
        unsigned x = unsigned(seed);
        for (int i = 0; i < count; ++i) {
            // A fixed generator instead of a random one: unsigned arithmetic wraps, so the same
            // seed gives the same titles on each call, and both models can be filled with equal
            // entries.
            x = x * 1103515245u + 12345u;
            // The low bits of such a generator repeat after a short cycle, so the higher ones are
            // used. The remainder by 7 gives the letters a to g, which forces repeats among 40 or
            // 60 titles.
            const std::string title(1, char('a' + (x >> 16) % 7));
            // The running number makes each tag unique within its batch, and "old" or "new" tells
            // the batches apart, so a swap between equal titles can be seen.
            out.push_back(CheatEntry{title, zindra::LineList{title, std::string(tag) + std::to_string(i)}});
        }
        return out;
    };

    EntryListModel bulk;
    bulk.setEntries(batch(40, 1, "old"));
    // The view's selection is a selection model over the list.
    QItemSelectionModel selection(&bulk);
    EntryListModel oneByOne;
    oneByOne.setEntries(batch(40, 1, "old"));

    selection.setCurrentIndex(bulk.index(17), QItemSelectionModel::ClearAndSelect);
    // Kept as a string of its own, so that it doesn't depend on the model's storage once entries
    // are added.
    const std::string selectedTag(bulk.entry(17).Lines.back());
    QSignalSpy inserted(&bulk, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&bulk, &QAbstractItemModel::modelReset);

    bulk.addEntries(batch(60, 2, "new"));
    // The batch is built again because the first one was handed over to bulk. The loop keeps the
    // temporary vector alive, so its entries can be moved out one at a time.
    for (CheatEntry& e : batch(60, 2, "new"))
        oneByOne.addEntry(std::move(e));

    QCOMPARE(titlesAndTags(bulk), titlesAndTags(oneByOne));
    // Sixty entries that end up among the old ones are still announced as one insertion. A reset
    // would make the selection model drop both its selection and its current index.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(bulk.rowCount(), 100);
    // The selection stays on the same entry, wherever it moved.
    QCOMPARE(selection.selectedRows().size(), 1);
    const int selectedRow = selection.selectedRows().front().row();
    QCOMPARE(std::string(bulk.entry(selectedRow).Lines.back()), selectedTag);
    // The current index is kept apart from the selected rows, so it has to be checked separately.
    QCOMPARE(selection.currentIndex().row(), selectedRow);
}

void TestEntryListModel::setTitleMovesTheItem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("newRow");
    QTest::addColumn<QStringList>("order");
    // The list starts as b, d, f.
    QTest::newRow("up to the top") << 2 << "a" << 0 << QStringList{"a", "b", "d"};
    // The new row is counted with the entry already gone from its old place: b renamed to g ends
    // at row 2 of three, not at 3.
    QTest::newRow("down to the end") << 0 << "g" << 2 << QStringList{"d", "f", "g"};
    QTest::newRow("down into the middle") << 0 << "e" << 1 << QStringList{"d", "e", "f"};
    QTest::newRow("stays") << 1 << "c" << 1 << QStringList{"b", "c", "f"};
    // As with addEntry, the renamed entry goes behind the one that already has the title, so it
    // lands at row 1 and not 0.
    QTest::newRow("after an equal title") << 0 << "d" << 1 << QStringList{"d", "d", "f"};
    QTest::newRow("before a title it now precedes") << 2 << "c" << 1 << QStringList{"b", "c", "d"};
}

void TestEntryListModel::setTitleMovesTheItem()
{
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(int, newRow);
    QFETCH(QStringList, order);

    EntryListModel model;
    // Given out of order on purpose; the row numbers of the table refer to the sorted list b, d,
    // f.
    model.setEntries(entries({"f", "b", "d"}));
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(row), QItemSelectionModel::ClearAndSelect);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.setTitle(row, title.toStdString()), newRow);
    QCOMPARE(titles(model), order);
    // The entry moved with its caption: its lines are those it had.
    QCOMPARE(model.data(model.index(newRow), Qt::DisplayRole).toString(), title);
    QCOMPARE(selection.selectedRows(), QModelIndexList{model.index(newRow)});
    QCOMPARE(changed.size(), 1);
    // The spy stores a plain index that doesn't follow later moves, so its row shows that the
    // change was signalled for the entry's new place.
    QCOMPARE(changed[0][0].toModelIndex().row(), newRow);
}

void TestEntryListModel::checkBoxes()
{
    EntryListModel model;
    model.setEntries(entries({"a", "b", "c"}));
    // Check boxes start switched off. An invalid check state and the missing flag are what keep a
    // view from drawing a box or letting the user tick it.
    QVERIFY(!model.checkBoxes());
    QVERIFY(!model.data(model.index(1), Qt::CheckStateRole).isValid());
    QVERIFY(!(model.flags(model.index(1)) & Qt::ItemIsUserCheckable));

    // A tick while they are off switches them on, the others unticked.
    model.setChecked(1, true);
    QVERIFY(model.checkBoxes());
    QVERIFY(model.isChecked(1));
    QVERIFY(!model.isChecked(0));
    QCOMPARE(model.data(model.index(1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(model.data(model.index(2), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsUserCheckable);

    // The view ticks through setData.
    QVERIFY(model.setData(model.index(2), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.isChecked(2));

    // Off and on again: every tick is gone.
    model.setCheckBoxes(false);
    QVERIFY(!model.isChecked(1));
    model.setCheckBoxes(true);
    // Rows 1 and 2 are the two that were ticked before, so these are the ones that could come
    // back.
    QVERIFY(!model.isChecked(1) && !model.isChecked(2));
    // Unticking while off switches them on too.
    model.setCheckBoxes(false);
    model.setChecked(0, false);
    QVERIFY(model.checkBoxes());
}

void TestEntryListModel::findPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("row");
    // Order: "", "abc", "Abd", "Zelda", "zz"
    QTest::newRow("empty prefix: the first entry") << "" << 0;
    QTest::newRow("case ignored") << "AB" << 1;
    QTest::newRow("first of several") << "ab" << 1;
    // Row 1, "abc", shares only two letters with the prefix and is passed over; "Abd" at row 2
    // matches once case is ignored.
    QTest::newRow("longer prefix") << "abd" << 2;
    QTest::newRow("upper case title") << "zEL" << 3;
    QTest::newRow("no title") << "x" << -1;
    // "abc" is itself the start of "abcde", but the whole prefix has to fit in the title, so the
    // answer is -1.
    QTest::newRow("longer than every title") << "abcde" << -1;
}

void TestEntryListModel::findPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(int, row);
    EntryListModel model;
    model.setEntries(entries({"zz", "Zelda", "Abd", "", "abc"}));
    QCOMPARE(model.findPrefix(prefix), row);
}

void TestEntryListModel::aLongTitleIsShownCut_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    const int limit = int(kShownTitleCharacters);
    // The letter è takes two bytes in UTF-8, so a limit counted in bytes rather than characters
    // would cut this title too early.
    QTest::newRow("as long as is shown") << QString(limit, u'è') << QString(limit, u'è');
    // The ellipsis comes on top of the limit, so this caption is as long as the title it replaces.
    QTest::newRow("one character more") << QString(limit, u'è') + "x" << QString(limit, u'è') + u"…"_qs;
    QTest::newRow("a million characters") << QString(1000000, u'x') << QString(limit, u'x') + u"…"_qs;
}

// The caption is cut, the entry and its title stay whole, and the search by
// prefix still finds it, also by a prefix as long as the caption.
void TestEntryListModel::aLongTitleIsShownCut()
{
    QFETCH(QString, title);
    QFETCH(QString, caption);
    EntryListModel model;
    // Titles of è or x sort before "Zelda", which puts the long one at row 0 in each case.
    model.setEntries(entries({title, "Zelda"}));
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), caption);
    QCOMPARE(QString::fromStdString(model.entry(0).Title), title);
    QCOMPARE(model.findPrefix(title.left(int(kShownTitleCharacters))), 0);
    QCOMPARE(model.findPrefix(title.left(10).toUpper()), 0);
    // One character more than the full title finds nothing, which shows that the search compares
    // with the whole title, not with the cut caption.
    QCOMPARE(model.findPrefix(title + "x"), -1);
}

// Supplies main() with an application object. The class is declared in a .cpp, so the moc output
// has to be included after it.
QTEST_MAIN(TestEntryListModel)
#include "tst_collection_entrylistmodel.moc"
