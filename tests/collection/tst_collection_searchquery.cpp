// The search's rules for matching a game: every word of the query, in any
// order, somewhere in the text; case and accents never matter. And the fold
// beneath them: its fast path for ASCII agrees with ICU, and its size is
// known before it is written.
#include <QTest>

#include <string>

#include "collection/SearchFold.h"
#include "collection/SearchQuery.h"

using zindra::search::SearchQuery;

namespace {

// Checks how a query matches and the text fold beneath it, mostly from tables: a slot ending in
// _data adds rows, and QTest runs the slot of the same name once for each. The matching rules go
// through this helper, which folds the text as UTF-8 first, because the query folds its own words
// but is given text already folded. The fold tests compare whole strings with ICU's result for
// single characters, and the announced size with the bytes written.
bool matches(const QString& query, const QString& text)
{
    return SearchQuery(query).matches(zindra::search::folded(text.toStdString()));
}

// Words "a", "b" ... "zz", "aaa" ... : all different, none within another of
// the same length.
QString manyDifferentWords(int count)
{
    QStringList words;
    for (int n = 0; n < count; ++n) {
        QString word;
        // Taking 1 off makes a leading "a" count as a letter, not as a zero: 26 gives "a", then 26
        // / 26 - 1 = 0 gives another, so "aa" follows "z". In the same way 701 gives "zz" and 702
        // "aaa". The last letter comes out first, hence prepend.
        for (int v = n; ; v = v / 26 - 1) {
            word.prepend(QChar('a' + v % 26));
            // The test must come before the step: from below 26 the step gives -1, which would put
            // a character that is no letter in front.
            if (v < 26)
                break;
        }
        words << word;
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

class TestSearchQuery : public QObject {
    Q_OBJECT
private slots:
    void matchingRules_data();
    void matchingRules();
    void words_data();
    void words();
    void narrows_data();
    void narrows();
    void asciiFastPathAgreesWithIcu();
    void foldedSizeIsWhatIsWritten_data();
    void foldedSizeIsWhatIsWritten();
};

void TestSearchQuery::matchingRules_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");

    QTest::newRow("accent on a capital") << "elite" << "Élite Racers" << true;
    QTest::newRow("query in capitals") << "ÉLITE" << "élite racers" << true;
    QTest::newRow("cedilla, two words") << "ca va" << "Ça Va Bomber" << true;
    QTest::newRow("any order") << "bomber ca" << "Ça Va Bomber" << true;
    QTest::newRow("tilde and acute") << "nandu" << "Ñandú" << true;
    QTest::newRow("sharp s typed as ss") << "strasse" << "Straße" << true;
    QTest::newRow("sharp s finds ss") << "ß" << "STRASSE" << true;
    QTest::newRow("capital sharp s") << "STRAẞE" << "strasse" << true;
    QTest::newRow("oe ligature, capital") << "oeuvre" << "Œuvre" << true;
    QTest::newRow("oe ligature in the query") << "œuvre" << "OEUVRE" << true;
    QTest::newRow("ae ligature") << "aether" << "Æther" << true;
    QTest::newRow("ae ligature in the query") << "æ" << "Caesar" << true;
    QTest::newRow("letter with a stroke") << "orsted" << "Ørsted" << true;
    QTest::newRow("Italian grave accents") << "citta perche" << "Perché la Città" << true;
    QTest::newRow("accent written as a separate mark") << "Élite" << "e\u0301lite" << true;
    QTest::newRow("the query's mark written apart") << "e\u0301lite" << "Élite" << true;
    QTest::newRow("dotted capital I") << "İstanbul" << "istanbul" << true;
    QTest::newRow("full-width letters") << "ＺＥＬＤＡ" << "Zelda" << true;
    QTest::newRow("ligature fi") << "final" << "ﬁnal Fantasy" << true;
    QTest::newRow("soft hyphen inside a word") << "pokemon" << "Poké\u00admon" << true;
    QTest::newRow("typographic apostrophe") << "l'energia" << "per l’energia piena" << true;
    QTest::newRow("typographic quotes") << "\"testa grossa\"" << "modalità “testa grossa”" << true;
    QTest::newRow("part of a word") << "zel" << "The Legend of Zelda" << true;
    QTest::newRow("hyphen is a character") << "half-life" << "Half-Life 2" << true;
    QTest::newRow("digits") << "64" << "Mario Kart 64" << true;

    QTest::newRow("every word must occur") << "zelda mario" << "Zelda II" << false;
    QTest::newRow("letters still count") << "elite" << "Alite" << false;
    // The text folds to "strasse", which has no "strase" in it.
    QTest::newRow("ss is two letters") << "strase" << "Straße" << false;
    QTest::newRow("no word runs over a space") << "cava" << "Ça Va" << false;
    QTest::newRow("hyphen is not dropped") << "halflife" << "Half-Life" << false;
    // The no-break space splits the query into "zelda" and "ii", and each is found in a line of
    // its own; no word has run over the line end.
    QTest::newRow("words never span lines") << "zelda\u00a0ii" << "Zelda\nII" << true;
    QTest::newRow("a word within a line only") << "ii" << "Zelda\nI\nI" << false;

    // Hostile queries. No word: every game.
    QTest::newRow("empty") << "" << "Zelda" << true;
    QTest::newRow("only spaces") << "     " << "Zelda" << true;
    QTest::newRow("tabs and line ends") << "\t\r\n" << "Zelda" << true;
    QTest::newRow("only control characters") << QString("\x01\x02\x1b\x7f") << "Zelda" << true;
    // Control characters and white space of any kind separate words.
    QTest::newRow("control character inside a word") << QString("zel\x07" "da") << "Zelda" << true;
    QTest::newRow("no-break space between words") << "mario\u00a0zelda" << "Zelda e Mario" << true;
    // Characters the code page has no byte for: they match where they occur.
    QTest::newRow("emoji, not in the text") << "🎮" << "Zelda" << false;
    QTest::newRow("emoji in the text") << "🎮" << "Gioco 🎮 Zelda" << true;
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << "Zelda" << false;
    // The NUL is added as a QChar because a literal would end at it. It separates words like other
    // control characters, which leaves "zelda".
    QTest::newRow("a NUL character") << QString(QChar(0)) + "zelda" << "Zelda" << true;
    // 100,000 characters.
    QTest::newRow("one word of 100,000 letters") << QString(100000, 'a') << "aaaa" << false;
    // The text is just long enough to hold the word. The row before guards the other side: if so
    // long a word were dropped, the query would be empty and match "aaaa".
    QTest::newRow("the same word 100,000 letters long") << QString(100000, 'a') << QString(100000, 'A') << true;
    QTest::newRow("one word typed 16,000 times") << QString("zelda ").repeated(16000) << "Zelda" << true;
    // Most of these words have three letters, and "zelda" contains just three of that length:
    // "zel", "eld" and "lda".
    QTest::newRow("16,000 different words") << manyDifferentWords(16000) << "Zelda" << false;
}

void TestSearchQuery::matchingRules()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    // The fetched flag hides the helper of the same name, so the call needs the leading :: to
    // reach it.
    QCOMPARE(::matches(query, text), matches);
}

void TestSearchQuery::words_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("folded, longest first") << "Mario ZELDA Kart" << QStringList{"mario", "zelda", "kart"};
    QTest::newRow("each once") << "zelda Zelda ZÉLDA" << QStringList{"zelda"};
    // A text that contains "zelda" contains "zel" and "elda" too, so leaving them out changes no
    // match.
    QTest::newRow("a word within another adds nothing") << "zel elda zelda" << QStringList{"zelda"};
    QTest::newRow("spaces around") << "  zelda   ii  " << QStringList{"zelda", "ii"};
    QTest::newRow("nothing") << " \t " << QStringList{};
}

void TestSearchQuery::words()
{
    QFETCH(QString, query);
    QFETCH(QStringList, words);
    const SearchQuery parsed(query);
    QStringList got;
    for (const std::string& word : parsed.words())
        got << QString::fromStdString(word);
    QCOMPARE(got, words);
}

void TestSearchQuery::narrows_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("later");
    QTest::addColumn<bool>("narrows");
    // A later query narrows an earlier one when each earlier word lies within a later word, as
    // "zel" does in "zeld". A text that matches the later then matches the earlier too.
    QTest::newRow("a letter typed on") << "zel" << "zeld" << true;
    QTest::newRow("a word added") << "zelda" << "zelda ii" << true;
    QTest::newRow("a letter typed before") << "elda" << "zelda" << true;
    // With no earlier word there is none to miss, so this holds; the same pair swapped fails, as
    // "z" lies in no later word.
    QTest::newRow("from no query") << "" << "z" << true;
    QTest::newRow("a letter taken back") << "zeld" << "zel" << false;
    QTest::newRow("a word taken back") << "zelda ii" << "zelda" << false;
    QTest::newRow("to no query") << "z" << "" << false;
    QTest::newRow("another word") << "zelda" << "mario" << false;
}

void TestSearchQuery::narrows()
{
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    QFETCH(bool, narrows);
    QCOMPARE(SearchQuery(later).narrows(SearchQuery(earlier)), narrows);
}

void TestSearchQuery::asciiFastPathAgreesWithIcu()
{
    // ASCII folds 16 bytes at a time by a rule of its own; one character at a
    // time it goes through ICU. Every ASCII character, in and out of blocks.
    std::string all;
    for (int c = 0; c < 128; ++c)
        all += char(c);
    std::string expected;
    std::string scratch;
    for (const char c : all)
        expected += zindra::search::foldedCharacter(char32_t(static_cast<unsigned char>(c)), scratch);
    // Turning the text by 0 to 15 places puts each character at each place of a 16-byte block:
    // "A", code 65, is second in its block at offset 0 and first at offset 1.
    for (std::size_t offset = 0; offset < 16; ++offset) {
        const std::string text = all.substr(offset) + all.substr(0, offset);
        // Both strings can be cut at the same offset because each ASCII character folds to one
        // byte; a control character becomes a space and does not vanish.
        const std::string want = expected.substr(offset) + expected.substr(0, offset);
        QCOMPARE(zindra::search::folded(text), want);
    }
    // The loop shows only that the two ways agree; this line fixes what they agree on, with tab
    // and DEL as spaces.
    QCOMPARE(zindra::search::folded("ABC xyz\t\x7f"), std::string("abc xyz  "));
}

void TestSearchQuery::foldedSizeIsWhatIsWritten_data()
{
    // The columns are byte arrays because one row is not valid UTF-8, and a QString could not
    // carry those bytes unchanged.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("fold");
    QTest::newRow("ASCII, longer than a block")
        << QByteArray("Legend of Zelda: A Link to the Past") << QByteArray("legend of zelda: a link to the past");
    // In UTF-8 ½ grows from two bytes to five, while ™ shrinks from three to two and É from two to
    // one, so the size cannot be taken from the input's length.
    QTest::newRow("folds that grow and shrink")
        << QByteArray("Straße ½ Œuvre ™ … ﬃ É ǅ") << QByteArray("strasse 1⁄2 oeuvre tm ... ffi e dz");
    QTest::newRow("past the Basic Multilingual Plane") << QByteArray("🎮 𝐀𝐁 😀") << QByteArray("🎮 ab 😀");
    // The byte c3 opens a two-byte character, but "(" cannot continue it. Such bytes pass through
    // unchanged, one for one, and the letters around them still fold.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("AB\xff\xc3(\x80Z") << QByteArray("ab\xff\xc3(\x80z");
}

void TestSearchQuery::foldedSizeIsWhatIsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, fold);
    const std::string_view utf8(text.constData(), std::size_t(text.size()));
    const std::size_t size = zindra::search::foldedSize(utf8);
    QCOMPARE(size, std::size_t(fold.size()));
    // The eight "#" after the announced size reveal a write past it: they must still be there
    // afterwards, and no fold in the table contains one.
    std::string buffer(size + 8, '#');
    char* const end = zindra::search::foldInto(buffer.data(), utf8);
    QCOMPARE(std::size_t(end - buffer.data()), size);
    QCOMPARE(buffer, fold.toStdString() + std::string(8, '#'));
}

QTEST_APPLESS_MAIN(TestSearchQuery)
#include "tst_collection_searchquery.moc"
