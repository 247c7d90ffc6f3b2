// The folded text of a list's rows, made in parts side by side, and the rows
// found in it: always those that a plain search of each row finds.
#include <QTest>

#include <algorithm>
#include <stop_token>
#include <string>
#include <vector>

#include "collection/FoldedRows.h"

using zindra::search::FoldedRows;
using zindra::search::SearchQuery;

namespace {

// The words of the sample rows, each with its fold written out by hand.
struct Word {
    const char* text;
    const char* folded;
};
constexpr Word kWords[] = {{"Zelda", "zelda"},   {"MARIO", "mario"},   {"città", "citta"},
                           {"Straße", "strasse"}, {"vite", "vite"},     {"infinite", "infinite"},
                           {"Œuvre", "oeuvre"},  {"premi", "premi"},   {"START", "start"},
                           {"Élite", "elite"},   {"su", "su"},         {"giù", "giu"},
                           {"l’energia", "l'energia"}, {"123", "123"}};

// Rows of a few words each, some long, some empty, with accents and capitals;
// over a megabyte in all, so that a search crosses its slices. Each row
// comes with its fold as the table above gives it: the words folded, each
// followed by a space (a line end folds to one).
struct SampleRows {
    std::vector<std::string> rows;
    std::vector<std::string> folded;
};

SampleRows sampleRows()
{
    SampleRows sample;
    unsigned seed = 7;
    for (int row = 0; row < 3000; ++row) {
        std::string text;
        std::string folded;
        const int count = row % 97 == 0 ? 0 : row % 50 == 1 ? 4000 : int(seed % 9);
        for (int w = 0; w < count; ++w) {
            seed = seed * 1103515245u + 12345u;
            const Word& word = kWords[(seed >> 16) % std::size(kWords)];
            text += word.text;
            text += (seed >> 8) % 5 == 0 ? "\n" : " ";
            folded += word.folded;
            folded += ' ';
        }
        sample.rows.push_back(text);
        sample.folded.push_back(folded);
    }
    return sample;
}

FoldedRows::RowText textOf(const std::vector<std::string>& rows)
{
    return [&rows](int row, std::vector<std::string_view>& pieces) { pieces.push_back(rows[std::size_t(row)]); };
}

// The rows whose folds hold every one of the folded words (among `within`).
std::vector<int> plainSearch(const std::vector<std::string>& foldedRows, const QStringList& words,
                             const std::vector<int>* within = nullptr)
{
    std::vector<int> found;
    for (int row = 0; row < int(foldedRows.size()); ++row) {
        if (within && !std::binary_search(within->begin(), within->end(), row))
            continue;
        const std::string& text = foldedRows[std::size_t(row)];
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString& word) { return text.find(word.toStdString()) != std::string::npos; }))
            found.push_back(row);
    }
    return found;
}

std::vector<int> search(const FoldedRows& folded, const QString& query, const std::vector<int>* within = nullptr)
{
    const FoldedRows* sources[] = {&folded};
    return zindra::search::rowsMatching(SearchQuery(query), sources, within);
}

} // namespace

class TestFoldedRows : public QObject {
    Q_OBJECT
private slots:
    void findsWhatAPlainSearchFinds_data();
    void findsWhatAPlainSearchFinds();
    void piecesOfARowNeverRunTogether();
    void everyWordInAnySource();
    void stopRequests();
};

void TestFoldedRows::findsWhatAPlainSearchFinds_data()
{
    // The query, and its words folded by hand.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("a common word") << "vite" << QStringList{"vite"};
    QTest::newRow("a word within others") << "ite" << QStringList{"ite"};
    QTest::newRow("accents and case") << "CITTA strasse" << QStringList{"citta", "strasse"};
    QTest::newRow("ligature and quote") << "oeuvre l'energia" << QStringList{"oeuvre", "l'energia"};
    QTest::newRow("one letter") << "z" << QStringList{"z"};
    QTest::newRow("nowhere") << "xyzzy" << QStringList{"xyzzy"};
    QTest::newRow("no words") << "  " << QStringList{};
}

void TestFoldedRows::findsWhatAPlainSearchFinds()
{
    QFETCH(QString, query);
    QFETCH(QStringList, words);
    const SampleRows sample = sampleRows();
    const std::vector<std::string>& rows = sample.rows;
    const std::vector<int> expected = plainSearch(sample.folded, words);
    // Some of the rows, for a search among earlier results: few, searched
    // row by row, and many, searched in one pass.
    std::vector<std::vector<int>> withins(2);
    for (int row = 0; row < int(rows.size()); ++row) {
        if (row % 7 == 0)
            withins[0].push_back(row);
        if (row % 3 != 0)
            withins[1].push_back(row);
    }

    std::vector<FoldedRows> made;
    for (const int threads : {1, 2, 3, 7})
        made.emplace_back(int(rows.size()), textOf(rows), threads);
    // Put together from pieces made apart, as the titles are a few at a time.
    FoldedRows pieces(0, 1000, textOf(rows));
    pieces.append(FoldedRows(1000, 0, textOf(rows)));
    pieces.append(FoldedRows(1000, int(rows.size()) - 1000, textOf(rows), 3));
    made.push_back(std::move(pieces));

    for (const FoldedRows& folded : made) {
        QVERIFY(folded.complete());
        QCOMPARE(folded.rowCount(), int(rows.size()));
        QCOMPARE(search(folded, query), expected);
        for (const std::vector<int>& within : withins)
            QCOMPARE(search(folded, query, &within), plainSearch(sample.folded, words, &within));
    }
}

void TestFoldedRows::piecesOfARowNeverRunTogether()
{
    const std::vector<std::string> titles{"Zelda", "Mario"};
    const FoldedRows folded(2, [&](int row, std::vector<std::string_view>& pieces) {
        pieces.push_back(titles[std::size_t(row)]);
        pieces.push_back("Kart");
    });
    QCOMPARE(search(folded, "mario kart"), std::vector<int>{1});
    QCOMPARE(search(folded, "mariokart"), std::vector<int>{});
    QCOMPARE(search(folded, "kartmario"), std::vector<int>{}); // nor rows
    QCOMPARE(search(folded, "kartzelda"), std::vector<int>{});
}

void TestFoldedRows::everyWordInAnySource()
{
    // A title and its lines: each word may be in either.
    const std::vector<std::string> titles{"Zelda", "Mario", "Zelda II"};
    const std::vector<std::string> lines{"vite infinite", "vite", "armi"};
    const FoldedRows byTitle(3, textOf(titles));
    const FoldedRows byText(3, textOf(lines), 2);
    const FoldedRows* sources[] = {&byTitle, &byText};
    QCOMPARE(zindra::search::rowsMatching(SearchQuery(QString("zelda vite")), sources), std::vector<int>{0});
    QCOMPARE(zindra::search::rowsMatching(SearchQuery(QString("vite")), sources), (std::vector<int>{0, 1}));
    QCOMPARE(zindra::search::rowsMatching(SearchQuery(QString("ii armi")), sources), std::vector<int>{2});
    QCOMPARE(zindra::search::rowsMatching(SearchQuery(QString()), sources), (std::vector<int>{0, 1, 2}));
}

void TestFoldedRows::stopRequests()
{
    const std::vector<std::string> rows = sampleRows().rows;
    std::stop_source stop;
    stop.request_stop();
    const FoldedRows unmade(int(rows.size()), textOf(rows), 2, stop.get_token());
    QVERIFY(!unmade.complete());
    QVERIFY(unmade.rowsContaining("vite").empty());

    const FoldedRows folded(int(rows.size()), textOf(rows), 2);
    QVERIFY(!folded.rowsContaining("vite").empty());
    QVERIFY(folded.rowsContaining("vite", nullptr, stop.get_token()).empty());
    const FoldedRows* sources[] = {&folded};
    QVERIFY(zindra::search::rowsMatching(SearchQuery(QString("vite")), sources, nullptr, stop.get_token()).empty());
}

QTEST_APPLESS_MAIN(TestFoldedRows)
#include "tst_collection_foldedrows.moc"
