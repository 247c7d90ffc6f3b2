// The rows of the list that match the query: by title at once, in the text
// off the event loop; in the list's order, with the views' selection kept
// where it stays shown; the list's changes followed, an edited entry left in
// place until the next keystroke; and never an older query's result.
#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "collection/SearchFold.h"
#include "support/Entries.h"
#include "support/LineLists.h"

using zindra::CheatEntry;
using zindra::LineList;

namespace {

CheatEntry entry(const QString& title, const QStringList& body = {})
{
    CheatEntry e{title.toStdString(), LineList{title.toStdString()}};
    for (const QString& line : body)
        e.Lines.push_back(line.toStdString());
    return e;
}

// Eight games; "vite" is in the lines of three, and in no title.
std::vector<CheatEntry> games()
{
    return {
        entry("Ça Va Bomber", {"Premi SU, SU per le vite infinite."}),
        entry("Élite Racers", {"Nessun trucco."}),
        entry("Mario Kart 64", {"Alla schermata del titolo premi L, R."}),
        entry("Straße Fighter", {"Vite: 99", "", "Codice: 0F3A"}),
        entry("The Legend of Zelda", {"Scrivi come nome ZELDA."}),
        entry("Zelda II", {"Per avere vite infinite premi START."}),
        entry("Œuvre", {}),
        entry("Super Mario Bros", {"Nel mondo 1-2 premi GIÙ."}),
    };
}

QStringList shownTitles(const EntryFilterModel& filter)
{
    QStringList out;
    for (int row = 0; row < filter.rowCount(); ++row)
        out << filter.index(row, 0).data().toString();
    return out;
}

// The eight games in the list's order.
const QStringList kAllTitles{"Ça Va Bomber",   "Élite Racers",     "Mario Kart 64",       "Œuvre",
                             "Straße Fighter", "Super Mario Bros", "The Legend of Zelda", "Zelda II"};

// The threads of this process that a thread pool started, and those they
// started in turn (a new thread takes the name of the one that starts it).
int pooledThreads()
{
    int pooled = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("Thread (pooled)"))
            ++pooled;
    }
    return pooled;
}

// Many games with a few lines each: folding them keeps the worker busy for a while.
std::vector<CheatEntry> manyGames()
{
    std::vector<CheatEntry> many;
    for (int i = 0; i < 20000; ++i)
        many.push_back(entry(QStringLiteral("Gioco %1").arg(i),
                             {"Premi SU, SU per le vite infinite.", "Codice: 0F3A", "Nel mondo 1-2 premi GIÙ."}));
    return many;
}

QString selectedTitle(const QItemSelectionModel& selection)
{
    const QModelIndexList rows = selection.selectedRows();
    return rows.isEmpty() ? QString() : rows.first().data().toString();
}

// A list, its filter, a view's selection over the filter, and Qt's checker
// of the filter's signals, which fails the test on any inconsistency.
struct Fixture {
    EntryListModel list;
    std::unique_ptr<EntryFilterModel> filter;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QItemSelectionModel> selection;

    explicit Fixture(std::vector<CheatEntry> entries = games())
    {
        list.setEntries(std::move(entries));
        filter = std::make_unique<EntryFilterModel>(list);
        tester = std::make_unique<QAbstractItemModelTester>(filter.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        selection = std::make_unique<QItemSelectionModel>(filter.get());
    }

    void select(const QString& title)
    {
        const int row = int(shownTitles(*filter).indexOf(title));
        QVERIFY(row >= 0);
        selection->setCurrentIndex(filter->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }

    int listRow(const QString& title) const { return int(titles(list).indexOf(title)); }
};

} // namespace

class TestEntryFilter : public QObject {
    Q_OBJECT
private slots:
    void byTitleInTheListsOrder_data();
    void byTitleInTheListsOrder();
    void withoutQueryItIsTheList();
    void typingOnGivesWhatTypingAtOnceGives();
    void preparedBeforeTheFirstKeystroke();
    void selectionStaysWhereItStaysShown();
    void newRowsFollowTheQuery();
    void editedEntryStaysUntilTheNextKeystroke();
    void followingTheQueryAfterAMerge();
    void inTheText_data();
    void inTheText();
    void olderQueriesNeverShow();
    void listChangedDuringASearch();
    void mergeInTheTextKeepsTheRowsShown();
    void titlesAgainWhileSearching();
    void hostileQueries_data();
    void hostileQueries();
    void goneWhileSearching();
};

void TestEntryFilter::byTitleInTheListsOrder_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("count");
    QTest::newRow("one word") << "zelda" << QStringList{"The Legend of Zelda", "Zelda II"} << "2 di 8";
    QTest::newRow("words in any order") << "64 mario" << QStringList{"Mario Kart 64"} << "1 di 8";
    QTest::newRow("an accent") << "elite" << QStringList{"Élite Racers"} << "1 di 8";
    QTest::newRow("a cedilla, and case") << "CA VA" << QStringList{"Ça Va Bomber"} << "1 di 8";
    QTest::newRow("a ligature") << "oeuvre" << QStringList{"Œuvre"} << "1 di 8";
    QTest::newRow("ß") << "STRASSE" << QStringList{"Straße Fighter"} << "1 di 8";
    QTest::newRow("only in the lines") << "vite" << QStringList{} << "0 di 8";
    QTest::newRow("nothing typed") << "  " << kAllTitles << "8 di 8";
}

void TestEntryFilter::byTitleInTheListsOrder()
{
    QFETCH(QString, query);
    QFETCH(QStringList, shown);
    QFETCH(QString, count);
    Fixture f;
    QSignalSpy changed(f.filter.get(), &EntryFilterModel::shownRowsChanged);
    f.filter->setQuery(query);
    QCOMPARE(shownTitles(*f.filter), shown);
    QCOMPARE(f.filter->countText(), count);
    QCOMPARE(changed.count(), query.trimmed().isEmpty() ? 0 : 1);
    QVERIFY(!f.filter->isSearching());
    // Each shown row leads to its entry in the list, and back.
    for (int row = 0; row < f.filter->rowCount(); ++row) {
        const int source = f.filter->sourceRow(row);
        QCOMPARE(QString::fromStdString(f.list.entry(source).Title), shown[row]);
        QCOMPARE(f.filter->rowOfSource(source), row);
        QCOMPARE(f.filter->mapToSource(f.filter->index(row, 0)), f.list.index(source, 0));
    }
}

void TestEntryFilter::withoutQueryItIsTheList()
{
    Fixture f;
    const auto same = [&] {
        QCOMPARE(shownTitles(*f.filter), titles(f.list));
        QCOMPARE(f.filter->countText(), QStringLiteral("%1 di %1").arg(f.list.rowCount()));
    };
    same();
    f.list.addEntry(entry("Metroid"));
    same();
    f.list.addEntries({entry("Asteroids"), entry("Zzyzx"), entry("Kirby")});
    same();
    f.list.setTitle(f.listRow("Zelda II"), "Aaa Zelda");
    same();
    f.list.setChecked(2, true);
    QCOMPARE(f.filter->index(2, 0).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    f.list.setEntries({entry("Uno"), entry("Due")});
    same();
    f.list.clear();
    same();
    QCOMPARE(f.filter->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Giochi"));
}

void TestEntryFilter::typingOnGivesWhatTypingAtOnceGives()
{
    // A query typed letter by letter looks only at the rows shown; it must
    // still find every row a fresh filter finds, also after the list changed.
    const QStringList zelda{"The Legend of Zelda", "Zelda II"};
    const std::pair<const char*, QStringList> typing[] = {
        {"z", zelda},
        {"ze", zelda},
        {"zel", zelda},
        {"zelda", zelda},
        {"zelda i", {"Zelda II"}},
        {"zelda ii", {"Zelda II"}},
        {"zelda i", {"Zelda II"}},
        {"ze", zelda},
        {"m", {"Ça Va Bomber", "Mario Kart 64", "Super Mario Bros"}},
        {"ma", {"Mario Kart 64", "Super Mario Bros"}},
    };
    Fixture typed;
    for (const auto& [query, shown] : typing) {
        typed.filter->setQuery(query);
        QCOMPARE(shownTitles(*typed.filter), shown);
    }
    typed.filter->setQuery("zel");
    // A hidden entry renamed so that it matches the next query.
    typed.list.setTitle(typed.listRow("Œuvre"), "Zelda Oeuvre");
    typed.filter->setQuery("zeld");
    QCOMPARE(shownTitles(*typed.filter), (QStringList{"The Legend of Zelda", "Zelda II", "Zelda Oeuvre"}));
}

void TestEntryFilter::preparedBeforeTheFirstKeystroke()
{
    Fixture f;
    const std::size_t rowsOnly = f.filter->bytes();
    f.filter->prepare();
    QTRY_VERIFY(f.filter->bytes() > rowsOnly); // the titles, folded
    f.filter->setQuery("zelda");
    QCOMPARE(shownTitles(*f.filter), (QStringList{"The Legend of Zelda", "Zelda II"}));
}

void TestEntryFilter::selectionStaysWhereItStaysShown()
{
    Fixture f;
    f.select("Zelda II");
    f.filter->setQuery("zelda");
    QCOMPARE(selectedTitle(*f.selection), QStringLiteral("Zelda II"));
    QCOMPARE(f.selection->currentIndex().data().toString(), QStringLiteral("Zelda II"));
    // Escape: every game again, the selected one still selected.
    f.filter->setQuery("");
    QCOMPARE(selectedTitle(*f.selection), QStringLiteral("Zelda II"));
    QCOMPARE(f.selection->currentIndex().row(), f.listRow("Zelda II"));
    // Hidden, it is no longer selected.
    f.filter->setQuery("mario");
    QVERIFY(!f.selection->hasSelection());
    QVERIFY(!f.selection->currentIndex().isValid());
}

void TestEntryFilter::newRowsFollowTheQuery()
{
    Fixture f;
    f.filter->setQuery("zelda");
    f.select("Zelda II");
    f.list.addEntry(entry("Zelda III"));
    f.list.addEntry(entry("Metroid"));
    QCOMPARE(shownTitles(*f.filter), (QStringList{"The Legend of Zelda", "Zelda II", "Zelda III"}));
    QCOMPARE(f.filter->countText(), QStringLiteral("3 di 10"));
    // A merge: new games arrive in one go and take their places.
    f.list.addEntries({entry("A Link to Zelda"), entry("Kirby"), entry("Zelda IV")});
    QCOMPARE(shownTitles(*f.filter),
             (QStringList{"A Link to Zelda", "The Legend of Zelda", "Zelda II", "Zelda III", "Zelda IV"}));
    QCOMPARE(f.filter->countText(), QStringLiteral("5 di 13"));
    QCOMPARE(selectedTitle(*f.selection), QStringLiteral("Zelda II"));
    // A new build.
    f.list.setEntries({entry("Zelda V"), entry("Metroid II")});
    QCOMPARE(shownTitles(*f.filter), QStringList{"Zelda V"});
    QCOMPARE(f.filter->countText(), QStringLiteral("1 di 2"));
}

void TestEntryFilter::editedEntryStaysUntilTheNextKeystroke()
{
    Fixture f;
    f.filter->setQuery("zelda");
    f.select("Zelda II");
    // Renamed to a title the query does not match: it takes its place in the
    // list's order but stays shown and selected.
    const int row = f.list.setTitle(f.listRow("Zelda II"), "Metroid");
    QCOMPARE(shownTitles(*f.filter), (QStringList{"Metroid", "The Legend of Zelda"}));
    QCOMPARE(selectedTitle(*f.selection), QStringLiteral("Metroid"));
    QCOMPARE(f.filter->sourceRow(f.selection->currentIndex().row()), row);
    // A hidden entry renamed to match stays hidden as well.
    f.list.setTitle(f.listRow("Œuvre"), "Zelda Oeuvre");
    QCOMPARE(shownTitles(*f.filter), (QStringList{"Metroid", "The Legend of Zelda"}));
    // The next keystroke, even one that changes no word.
    f.filter->setQuery("zelda ");
    QCOMPARE(shownTitles(*f.filter), (QStringList{"The Legend of Zelda", "Zelda Oeuvre"}));
    QVERIFY(!f.selection->hasSelection());
}

void TestEntryFilter::followingTheQueryAfterAMerge()
{
    Fixture f;
    f.filter->setInText(true);
    f.filter->setQuery("vite");
    QTRY_VERIFY(!f.filter->isSearching());
    // A merge extends an old entry with the query's word: an entry's text
    // changed, as by a commit, so the rows shown stay until asked.
    f.list.setLines(f.listRow("Œuvre"), linesOf({"Œuvre", "Vite a volontà"}));
    QTest::qWait(50);
    QVERIFY(!shownTitles(*f.filter).contains("Œuvre"));
    f.filter->followQuery();
    QTRY_VERIFY(!f.filter->isSearching());
    QCOMPARE(shownTitles(*f.filter), (QStringList{"Ça Va Bomber", "Œuvre", "Straße Fighter", "Zelda II"}));

    // By title: an entry renamed away from the query goes.
    f.filter->setInText(false);
    f.filter->setQuery("zelda");
    f.list.setTitle(f.listRow("Zelda II"), "Metroid");
    QVERIFY(shownTitles(*f.filter).contains("Metroid"));
    f.filter->followQuery();
    QCOMPARE(shownTitles(*f.filter), QStringList{"The Legend of Zelda"});
}

void TestEntryFilter::inTheText_data()
{
    // What the query finds in the text, in the titles alone, and in the text
    // with one more word.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("inText");
    QTest::addColumn<QStringList>("byTitle");
    QTest::addColumn<QStringList>("withPremi");
    const QStringList zelda{"The Legend of Zelda", "Zelda II"};
    QTest::newRow("only in the lines")
        << "vite" << QStringList{"Ça Va Bomber", "Straße Fighter", "Zelda II"} << QStringList{}
        << QStringList{"Ça Va Bomber", "Zelda II"};
    QTest::newRow("in the title and in the lines") << "zelda" << zelda << zelda << QStringList{"Zelda II"};
    QTest::newRow("one word in the title, one in the lines")
        << "zelda infinite" << QStringList{"Zelda II"} << QStringList{} << QStringList{"Zelda II"};
    QTest::newRow("accents and case in the lines")
        << "giu" << QStringList{"Super Mario Bros"} << QStringList{} << QStringList{"Super Mario Bros"};
    QTest::newRow("an edited entry: its title and its own lines")
        << "racers" << QStringList{"Élite Racers"} << QStringList{"Élite Racers"} << QStringList{"Élite Racers"};
    QTest::newRow("nowhere") << "xyzzy" << QStringList{} << QStringList{} << QStringList{};
}

void TestEntryFilter::inTheText()
{
    QFETCH(QString, query);
    QFETCH(QStringList, inText);
    QFETCH(QStringList, byTitle);
    QFETCH(QStringList, withPremi);
    Fixture f;
    // An edited entry whose title is no longer its first line.
    const int row = f.listRow("Élite Racers");
    f.list.setLines(row, LineList{"Élite", "Racers: premi X"});
    f.filter->setInText(true);
    QSignalSpy searching(f.filter.get(), &EntryFilterModel::searchingChanged);
    f.filter->setQuery(query);
    QVERIFY(f.filter->isSearching());
    QCOMPARE(shownTitles(*f.filter), titles(f.list)); // until the result arrives
    QTRY_VERIFY(!f.filter->isSearching());
    QCOMPARE(shownTitles(*f.filter), inText);
    QCOMPARE(searching.count(), 2);
    QCOMPARE(searching.last().at(0).toBool(), false);
    QCOMPARE(f.filter->countText(), QStringLiteral("%1 di 8").arg(inText.size()));
    // Titles alone again, at once.
    f.filter->setInText(false);
    QCOMPARE(shownTitles(*f.filter), byTitle);
    f.filter->setInText(true);
    f.filter->setQuery(query + " premi");
    QTRY_VERIFY(!f.filter->isSearching());
    QCOMPARE(shownTitles(*f.filter), withPremi);
}

void TestEntryFilter::olderQueriesNeverShow()
{
    Fixture f;
    f.filter->setInText(true);
    QList<QStringList> states;
    connect(f.filter.get(), &EntryFilterModel::shownRowsChanged, this, [&] { states << shownTitles(*f.filter); });
    // Typed faster than any search ends.
    for (const char* query : {"v", "vi", "vit", "vite", "vite z", "zelda", "mario"})
        f.filter->setQuery(query);
    QTRY_VERIFY(!f.filter->isSearching());
    QCOMPARE(states, (QList<QStringList>{{"Mario Kart 64", "Super Mario Bros"}}));

    // Typed on while each search ends: each state is the query's of its time.
    const QStringList premi{"Ça Va Bomber", "Mario Kart 64", "Super Mario Bros", "Zelda II"};
    const std::pair<const char*, QStringList> typing[] = {
        {"p", premi},         {"pr", premi},         {"pre", premi},
        {"prem", premi},      {"premi", premi},      {"premi l", premi},
        {"premi g", {"Super Mario Bros"}},           {"premi giu", {"Super Mario Bros"}},
    };
    for (const auto& [query, shown] : typing) {
        f.filter->setQuery(query);
        QTRY_VERIFY(!f.filter->isSearching());
        QCOMPARE(shownTitles(*f.filter), shown);
    }
}

void TestEntryFilter::listChangedDuringASearch()
{
    Fixture f;
    f.filter->setInText(true);
    f.filter->setQuery("vite");
    // Before the result: a merge adds a game and extends another.
    f.list.setLines(f.listRow("Mario Kart 64"),
                 linesOf({"Mario Kart 64", "Alla schermata del titolo premi L, R.", "Vite extra: premi A."}));
    f.list.addEntries({entry("Asteroids", {"Vite a volontà"}), entry("Kirby")});
    QTRY_VERIFY(!f.filter->isSearching());
    QCOMPARE(shownTitles(*f.filter),
             (QStringList{"Asteroids", "Ça Va Bomber", "Mario Kart 64", "Straße Fighter", "Zelda II"}));

    // An edit while a search runs: the result is of the list as edited.
    f.filter->setQuery("infinite");
    f.list.setLines(f.listRow("Zelda II"), LineList{"Zelda II", "Nulla qui."});
    QTRY_VERIFY(!f.filter->isSearching());
    QCOMPARE(shownTitles(*f.filter), QStringList{"Ça Va Bomber"});
}

void TestEntryFilter::mergeInTheTextKeepsTheRowsShown()
{
    Fixture f;
    f.filter->setInText(true);
    f.filter->setQuery("vite");
    QTRY_VERIFY(!f.filter->isSearching());
    const QStringList found = shownTitles(*f.filter);
    QCOMPARE(found, (QStringList{"Ça Va Bomber", "Straße Fighter", "Zelda II"}));
    f.select("Zelda II");
    // New games that sort among the old: the rows found in the text stay,
    // and the new ones show once the text is searched again.
    f.list.addEntries({entry("Asteroids", {"Vite a volontà"}), entry("Kirby")});
    QCOMPARE(shownTitles(*f.filter), found);
    QCOMPARE(selectedTitle(*f.selection), QStringLiteral("Zelda II"));
    QTRY_COMPARE(shownTitles(*f.filter), (QStringList{"Asteroids", "Ça Va Bomber", "Straße Fighter", "Zelda II"}));
    QCOMPARE(selectedTitle(*f.selection), QStringLiteral("Zelda II"));
}

void TestEntryFilter::titlesAgainWhileSearching()
{
    Fixture f;
    f.filter->setInText(true);
    f.filter->setQuery("vite");
    QVERIFY(f.filter->isSearching());
    f.filter->setInText(false);
    QVERIFY(!f.filter->isSearching());
    QCOMPARE(shownTitles(*f.filter), QStringList{});
    // The search given up never shows.
    QTest::qWait(200);
    QCOMPARE(shownTitles(*f.filter), QStringList{});
    // Nor does one given up for no query at all.
    f.filter->setInText(true);
    QTRY_VERIFY(!f.filter->isSearching());
    f.filter->setQuery("premi");
    f.filter->setQuery("");
    QVERIFY(!f.filter->isSearching());
    QTest::qWait(200);
    QCOMPARE(shownTitles(*f.filter), titles(f.list));
}

void TestEntryFilter::hostileQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<QString>("count");
    QTest::newRow("100,000 letters") << QString(100000, 'e') << false << "0 di 8";
    QTest::newRow("100,000 letters, in the text") << QString(100000, 'e') << true << "0 di 8";
    QTest::newRow("50,000 one-letter words") << QString("z ").repeated(50000) << true << "2 di 8";
    QTest::newRow("emoji") << "🎮" << true << "0 di 8";
    QTest::newRow("control characters only") << QString("\x01\x02\x03") << true << "8 di 8";
}

void TestEntryFilter::hostileQueries()
{
    QFETCH(QString, query);
    QFETCH(bool, inText);
    QFETCH(QString, count);
    Fixture f;
    f.filter->setInText(inText);
    f.filter->setQuery(query);
    QTRY_VERIFY(!f.filter->isSearching());
    QCOMPARE(f.filter->countText(), count);
}

void TestEntryFilter::goneWhileSearching()
{
    // The worker may still be folding or searching: letting go of the filter
    // (a window closing) gives up its work and waits for it, so that no
    // thread of the search outlives the list it reads.
    QTRY_COMPARE(pooledThreads(), 0); // those of the tests before have ended
    auto f = std::make_unique<Fixture>(manyGames());
    f->filter->setInText(true);
    f->filter->setQuery("vite");
    QVERIFY(f->filter->isSearching());
    QTRY_VERIFY(pooledThreads() > 0); // the worker has started (and may have ended its work)
    f.reset();
    QTRY_COMPARE(pooledThreads(), 0);
}

QTEST_GUILESS_MAIN(TestEntryFilter)
#include "tst_collection_entryfilter.moc"
