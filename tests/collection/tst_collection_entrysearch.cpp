// The search in the text, off the event loop: one result for the newest
// search only, of the list as it is when the result arrives.
#include <QSignalSpy>
#include <QThread>
#include <QTest>

#include "collection/EntryListModel.h"
#include "collection/EntrySearch.h"
#include "database/RecordScan.h"
#include "database/TextLines.h"
#include "support/LineLists.h"

using zindra::CheatEntry;
using zindra::LineList;
using zindra::search::SearchQuery;
using zindra::search::EntrySearch;

namespace {

std::vector<CheatEntry> games()
{
    return {
        {"Asteroids", LineList{"Asteroids", "Vite infinite: premi A."}},
        {"Metroid", LineList{"Metroid", "Password: JUSTIN BAILEY"}},
        {"Zelda", LineList{"Zelda", "Scrivi ZELDA come nome per le vite."}},
    };
}

// A list of games, its search and the search's results.
struct Searched {
    EntryListModel list;
    EntrySearch search{list};
    QSignalSpy finished{&search, &EntrySearch::finished};

    explicit Searched(std::vector<CheatEntry> entries = games()) { list.setEntries(std::move(entries)); }

    // Each query in turn finds its rows.
    void expect(const std::vector<std::pair<QString, std::vector<int>>>& searches)
    {
        for (const auto& [query, rows] : searches) {
            finished.clear();
            search.start(SearchQuery(query));
            QVERIFY(search.isSearching());
            QTRY_COMPARE(finished.count(), 1);
            QVERIFY(!search.isSearching());
            QCOMPARE(finished.at(0).at(0).value<SearchQuery>(), SearchQuery(query));
            QCOMPARE(finished.at(0).at(1).value<std::vector<int>>(), rows);
        }
    }
};

std::vector<int> rowsOf(const QSignalSpy& spy, int call = 0)
{
    return spy.at(call).at(1).value<std::vector<int>>();
}

SearchQuery queryOf(const QSignalSpy& spy, int call = 0)
{
    return spy.at(call).at(0).value<SearchQuery>();
}

} // namespace

class TestEntrySearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void findsInTitlesAndLines();
    void linesReadFromAFileAndEdited();
    void onlyTheNewestIsReported();
    void withinEarlierRows();
    void cancelReportsNothing();
    void aChangedListIsSearchedAgain();
    void preparedAFewTitlesAtATime();
};

void TestEntrySearch::initTestCase()
{
    qRegisterMetaType<SearchQuery>();
    qRegisterMetaType<std::vector<int>>();
}

void TestEntrySearch::findsInTitlesAndLines()
{
    Searched s;
    // An entry whose title is no longer its first line: found by either.
    s.list.setLines(1, LineList{"Metroid (NES)", "Password: JUSTIN BAILEY"});
    s.list.setTitle(1, "Metroid Prime");
    s.search.prepareLines();
    s.expect({{"vite", {0, 2}}, {"prime nes", {1}}, {"bailey", {1}}, {"zelda vite", {2}}, {"xyzzy", {}}});
}

void TestEntrySearch::linesReadFromAFileAndEdited()
{
    // Entries read from a file share its text; an edited one owns its lines.
    Searched s(zindra::scanRecords(zindra::TextLines::fromText("-!-\r\nAsteroids\r\nVite infinite\r\n"
                                                                "-!-\r\nDoom\r\nIDDQD\r\n"
                                                                "-!-\r\nZelda\r\n")));
    s.list.setLines(1, LineList{"Doom", "IDKFA: tutte le armi e le vite"});
    s.expect({{"vite", {0, 1}}, {"iddqd", {}}, {"idkfa doom", {1}}, {"zelda", {2}}, {"asteroids infinite", {0}}});
    QCOMPARE(s.search.rowsByTitle(SearchQuery(QString("d"))), (std::vector<int>{0, 1, 2}));
    QCOMPARE(s.search.rowsByTitle(SearchQuery(QString("vite"))), std::vector<int>{});
}

void TestEntrySearch::onlyTheNewestIsReported()
{
    Searched s;
    s.search.start(SearchQuery(QString("vite")));
    s.search.start(SearchQuery(QString("metroid")));
    QTRY_COMPARE(s.finished.count(), 1);
    QTest::qWait(100);
    QCOMPARE(s.finished.count(), 1);
    QCOMPARE(queryOf(s.finished), SearchQuery(QString("metroid")));
    QCOMPARE(rowsOf(s.finished), std::vector<int>{1});
}

void TestEntrySearch::withinEarlierRows()
{
    Searched s;
    s.search.start(SearchQuery(QString("e")), std::vector<int>{1, 2});
    QTRY_COMPARE(s.finished.count(), 1);
    QCOMPARE(rowsOf(s.finished), (std::vector<int>{1, 2}));
}

void TestEntrySearch::cancelReportsNothing()
{
    Searched s;
    s.search.start(SearchQuery(QString("vite")));
    s.search.cancel();
    QVERIFY(!s.search.isSearching());
    QTest::qWait(200);
    QCOMPARE(s.finished.count(), 0);
    // Given up when its result is already on its way to the event loop.
    s.search.start(SearchQuery(QString("vite")));
    QThread::msleep(300);
    s.search.cancel();
    QTest::qWait(100);
    QCOMPARE(s.finished.count(), 0);
}

void TestEntrySearch::aChangedListIsSearchedAgain()
{
    Searched s;
    s.search.start(SearchQuery(QString("vite")), std::vector<int>{0, 2});
    // Before the result: a new game, which moves Zelda down a row, and an
    // entry that loses the word. The rows given are no longer the list's.
    s.list.addEntry({"Kirby", LineList{"Kirby", "Vite extra."}});
    s.list.setLines(0, LineList{"Asteroids", "Nulla."});
    QTRY_COMPARE(s.finished.count(), 1);
    QCOMPARE(rowsOf(s.finished), (std::vector<int>{1, 3}));
    // A change after the result needs no new one.
    s.finished.clear();
    s.list.addEntry({"Doom", LineList{"Doom"}});
    QTest::qWait(100);
    QCOMPARE(s.finished.count(), 0);
}

void TestEntrySearch::preparedAFewTitlesAtATime()
{
    // More titles than are folded in one turn of the event loop.
    std::vector<CheatEntry> many;
    for (int i = 0; i < 10000; ++i) {
        const std::string title = "Gioco " + std::to_string(i) + (i % 7 == 0 ? " Zelda" : ""); // spread over the list
        many.push_back({title, LineList{title, i % 5 == 0 ? "vite infinite" : "nulla"}});
    }
    Searched s(many);
    EntryListModel& list = s.list;
    EntrySearch& search = s.search;
    QSignalSpy& finished = s.finished;
    const auto expected = [&](const std::string& word, bool inLines) {
        std::vector<int> rows;
        for (int row = 0; row < list.rowCount(); ++row) {
            const CheatEntry& e = list.entry(row);
            if (e.Title.find(word) != std::string::npos || (inLines && e.Lines.text().find(word) != std::string::npos))
                rows.push_back(row);
        }
        return rows;
    };

    // A search by title in the middle of it folds the rest at once.
    search.prepareTitles();
    QCoreApplication::processEvents();
    QCOMPARE(search.rowsByTitle(SearchQuery(QString("zelda"))), expected("Zelda", false));

    // A change in the middle starts it over; a search waits for it.
    list.addEntry({"Zelda Z", LineList{"Zelda Z", "vite"}});
    search.prepareLines();
    QCoreApplication::processEvents();
    list.addEntry({"Aaa", LineList{"Aaa", "vite"}});
    search.start(SearchQuery(QString("vite")));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(rowsOf(finished), expected("vite", true));
    QVERIFY(search.bytes() > 0);

    // A search waiting for the titles, which a query by title then folds at once.
    finished.clear();
    list.addEntry({"Zelda Y", LineList{"Zelda Y"}});
    search.start(SearchQuery(QString("zelda")));
    QCoreApplication::processEvents();
    QCOMPARE(search.rowsByTitle(SearchQuery(QString("zelda"))), expected("Zelda", false));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(rowsOf(finished), expected("Zelda", true));
}

QTEST_GUILESS_MAIN(TestEntrySearch)
#include "tst_collection_entrysearch.moc"
