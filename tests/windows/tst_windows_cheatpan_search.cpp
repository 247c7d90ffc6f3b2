// The search in the update window: the field at the foot of the list, and a
// query that only hides rows: "Modifica", Ctrl+Enter, "Unisci", the ticks
// and "Ok" act on the whole collection exactly as without it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/SearchBar.h"
#include "platform/SplitterBar.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/Files.h"
#include "support/ModalWindows.h"
#include "support/SearchSteps.h"
#include "windows/cheatpan.h"
#include "platform/LargeTextEdit.h"

namespace {

// Five games; "premi" in the lines of two.
QByteArray collection()
{
    return crlfLines({"-!-", "Baldur", "Spada di fuoco", "-!-", "Pac Man", "Fantasmi blu: premi B", "-!-", "Tetris",
                      "Pezzo lungo", "-!-", "zelda", "minuscolo", "-!-", "Zelda", "Zelda: premi A"});
}
constexpr int kGames = 5;

// A new cheats file: two games the list has (one in another case), two new.
const QString kNewFile = "-!-\nTETRIS\nPezzo a L: premi su\n-!-\nZelda III\nSpada\n-!-\nAsteroids\nSpara\n"
                         "-!-\nBaldur\nScudo di Zelda\n";

struct Update {
    CheatsFolder folder;
    std::unique_ptr<TCheatUpdate> form;
    explicit Update(const QByteArray& bytes = collection())
    {
        if (!folder.write(bytes))
            qFatal("cannot write cheats.dat");
        form = std::make_unique<TCheatUpdate>(folder.path(), nullptr);
        if (!showActive(*form))
            qFatal("window not active");
    }
    EntryListView* list() const { return form->ElencoNuoviCheats; }
    SearchBar* bar() const { return form->Ricerca; }
    QString selected() const
    {
        const int row = list()->selectedRow();
        return row < 0 ? QString() : QString::fromStdString(list()->entries()->entry(row).Title);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    void search(const QString& query, bool inText) const
    {
        key(Qt::Key_F, inText ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        typeQuery(*bar(), query);
    }
    void merge(const QString& pane) const
    {
        form->TestoNuovoFile->setPlainText(pane);
        form->Unisci->click();
    }
    // Every game of the list with its mark: "[x] Tetris".
    QStringList marks() const
    {
        QStringList out;
        const EntryListModel& entries = *list()->entries();
        for (int row = 0; row < entries.rowCount(); ++row)
            out << (entries.isChecked(row) ? "[x] " : "[ ] ") + QString::fromStdString(entries.entry(row).Title);
        return out;
    }
    QByteArray saved() const
    {
        form->SpeedButton3->click();
        return fileBytes(folder.databasePath());
    }
};

} // namespace

class TestUpdateWindowSearch : public QObject {
    Q_OBJECT
private slots:
    void fieldAtTheFootOfTheList_data();
    void fieldAtTheFootOfTheList();
    void okWritesTheWholeCollection_data();
    void okWritesTheWholeCollection();
    void mergeGivesWhatItGivesWithoutAQuery_data();
    void mergeGivesWhatItGivesWithoutAQuery();
    void committedEntryLeavesAtTheNextKeystroke();
    void modificaFindsAGameTheQueryHides();
};

void TestUpdateWindowSearch::fieldAtTheFootOfTheList_data()
{
    QTest::addColumn<bool>("inText");
    QTest::addColumn<bool>("escapeInTheList");
    QTest::newRow("Ctrl+F, Escape in the field") << false << false;
    QTest::newRow("Ctrl+Shift+F, Escape in the list") << true << true;
}

void TestUpdateWindowSearch::fieldAtTheFootOfTheList()
{
    QFETCH(bool, inText);
    QFETCH(bool, escapeInTheList);
    Update u;
    const QRect column = u.list()->geometry();
    QVERIFY(u.bar()->isHidden());

    u.search("zel", inText);

    QVERIFY(u.bar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), u.bar()->field());
    QCOMPARE(u.bar()->inText()->isChecked(), inText);
    // Under the list, in its column: the list gives it its foot.
    const QRect bar = u.bar()->geometry();
    QCOMPARE(bar.left(), column.left());
    QCOMPARE(bar.width(), column.width());
    QCOMPARE(bar.bottom(), column.bottom());
    QCOMPARE(u.list()->geometry(), column.adjusted(0, 0, 0, -bar.height()));
    QVERIFY(u.bar()->inText()->geometry().top() > u.bar()->field()->geometry().top()); // one above the other
    QVERIFY(searchDone(*u.list()));
    QCOMPARE(shownTitles(*u.list()), (QStringList{"zelda", "Zelda"}));
    QCOMPARE(u.bar()->count()->text(), QString("2 di %1").arg(kGames));

    // The splitter gives the list another width: the field follows.
    emit u.form->Splitter1->resizeRequested(240);
    QCOMPARE(u.bar()->width(), 240);
    QCOMPARE(u.bar()->geometry().top(), u.list()->geometry().bottom() + 1);

    if (escapeInTheList)
        u.list()->setFocus();
    u.key(Qt::Key_Escape);

    QVERIFY(u.form->isVisible()); // Escape never closes the window
    QVERIFY(u.bar()->isHidden());
    QCOMPARE(u.bar()->field()->text(), QString());
    QCOMPARE(shownTitles(*u.list()), titles(*u.list()->entries()));
    QCOMPARE(u.list()->geometry().height(), column.height());
    QCOMPARE(QApplication::focusWidget(), u.list());
}

void TestUpdateWindowSearch::okWritesTheWholeCollection_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<int>("shown");
    QTest::newRow("by title") << "zel" << false << 2;
    QTest::newRow("in the text") << "premi" << true << 2;
    QTest::newRow("nothing shown") << "xyzzy" << true << 0;
}

void TestUpdateWindowSearch::okWritesTheWholeCollection()
{
    QFETCH(QString, query);
    QFETCH(bool, inText);
    QFETCH(int, shown);
    const QByteArray without = Update().saved();
    QVERIFY(without.startsWith("-!-\r\nBaldur\r\n"));

    Update u;
    u.search(query, inText);
    QVERIFY(searchDone(*u.list()));
    QCOMPARE(u.list()->model()->rowCount(), shown);
    u.list()->selectRow(u.list()->filter()->sourceRow(0));

    QCOMPARE(u.saved(), without);
    QCOMPARE(u.form->result(), kModalOk);
}

void TestUpdateWindowSearch::mergeGivesWhatItGivesWithoutAQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<QStringList>("shownAfter");
    // The new Zelda III matches; Baldur, extended with "Scudo di Zelda", does
    // in the text; Tetris, extended, gets the query's words in its lines.
    QTest::newRow("by title") << "zelda" << false << QStringList{"zelda", "Zelda", "Zelda III"};
    QTest::newRow("in the text") << "zelda" << true << QStringList{"Baldur", "zelda", "Zelda", "Zelda III"};
    QTest::newRow("extended entries follow the query") << "premi" << true
                                                       << QStringList{"Pac Man", "Tetris", "Zelda"};
}

void TestUpdateWindowSearch::mergeGivesWhatItGivesWithoutAQuery()
{
    QFETCH(QString, query);
    QFETCH(bool, inText);
    QFETCH(QStringList, shownAfter);
    Update plain;
    plain.merge(kNewFile);
    const QStringList marks = plain.marks();
    const QString status = plain.form->InfoPanel->text();
    const QByteArray without = plain.saved();

    Update u;
    u.search(query, inText);
    QVERIFY(searchDone(*u.list()));
    u.merge(kNewFile);

    QCOMPARE(u.marks(), marks); // new games in place, the extended ones ticked, in the whole list
    QCOMPARE(u.form->InfoPanel->text(), status);
    QVERIFY(searchDone(*u.list()));
    QCOMPARE(shownTitles(*u.list()), shownAfter);
    QCOMPARE(shownTitles(*u.list()), expectedTitles(*u.list(), query, inText));
    QCOMPARE(u.bar()->count()->text(), QString("%1 di 7").arg(shownAfter.size()));

    // A tick on a row shown is the tick of its game.
    QAbstractItemModel* shown = u.list()->model();
    const QModelIndex first = shown->index(0, 0);
    const bool was = u.list()->entries()->isChecked(rowOf(*u.list()->entries(), shownAfter.first()));
    QVERIFY(shown->setData(first, was ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(u.list()->entries()->isChecked(rowOf(*u.list()->entries(), shownAfter.first())), !was);

    QCOMPARE(u.saved(), without);
}

// An edit that renames a game the query found leaves it shown and selected
// until the next keystroke in the field.
void TestUpdateWindowSearch::committedEntryLeavesAtTheNextKeystroke()
{
    Update u;
    u.search("zel", false);
    u.list()->selectRow(rowOf(*u.list()->entries(), "Zelda"));
    u.form->SpeedButton4->click();
    QTextCursor title(u.form->TestoGabolaAttuale->document());
    title.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    title.insertText("Aladdin");
    QTest::keyClick(u.form->TestoGabolaAttuale, Qt::Key_Return, Qt::ControlModifier);

    QCOMPARE(titles(*u.list()->entries()), (QStringList{"Aladdin", "Baldur", "Pac Man", "Tetris", "zelda"}));
    QCOMPARE(shownTitles(*u.list()), (QStringList{"Aladdin", "zelda"}));
    QCOMPARE(u.selected(), QString("Aladdin"));
    QCOMPARE(QApplication::focusWidget(), u.list());

    u.bar()->field()->setFocus();
    u.key(Qt::Key_D);
    QCOMPARE(shownTitles(*u.list()), QStringList{"zelda"});
    QCOMPARE(u.bar()->count()->text(), QString("1 di 5"));
}

// "Modifica" with nothing selected looks through the whole list: the game it
// finds is selected, the query emptied so that it shows.
void TestUpdateWindowSearch::modificaFindsAGameTheQueryHides()
{
    Update u;
    u.search("xyzzy", false);
    QCOMPARE(shownTitles(*u.list()), QStringList{});

    u.form->SpeedButton4->click();

    QCOMPARE(u.selected(), QString("Baldur")); // every title begins with the empty first line
    QCOMPARE(u.bar()->field()->text(), QString());
    QCOMPARE(shownTitles(*u.list()), titles(*u.list()->entries()));
    QVERIFY(u.form->TestoGabolaAttuale->toPlainText().startsWith("Baldur\n"));
    QVERIFY(!u.form->TestoGabolaAttuale->isReadOnly());
}

QTEST_MAIN(TestUpdateWindowSearch)
#include "tst_windows_cheatpan_search.moc"
