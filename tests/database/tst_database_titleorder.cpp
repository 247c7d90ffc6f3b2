// The order of game titles in the lists.
#include <QtTest>

#include <algorithm>

#include "database/TitleOrder.h"

using namespace zindra;

namespace {

// Sets the collation variables for one test, restoring them afterwards.
class Environment {
public:
    // All three variables are saved before any is changed, and all three are then set or removed,
    // so nothing from the caller's environment leaks into a test. A null value removes the
    // variable; an empty one sets it to "".
    Environment(const QByteArray& lcAll, const QByteArray& lcCollate, const QByteArray& lang)
    {
        for (const char* name : kNames)
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        set("LC_ALL", lcAll);
        set("LC_COLLATE", lcCollate);
        set("LANG", lang);
    }
    // A variable that was not set is removed again rather than left empty.
    ~Environment()
    {
        for (const auto& [name, wasSet, value] : saved_)
            wasSet ? qputenv(name, value) : qunsetenv(name);
    }

private:
    static void set(const char* name, const QByteArray& value)
    {
        // isNull() and not isEmpty(), because QByteArray("") must reach the environment as a set
        // but empty variable.
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    static constexpr const char* kNames[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    struct Saved {
        const char* name;
        // Kept apart from the value because qgetenv gives an empty array both for an unset
        // variable and for an empty one.
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

// The titles sorted by their keys, compared bytewise as the list sorts them.
std::vector<std::string> sortedByKey(const TitleOrder& order, std::vector<std::string> titles)
{
    // Being stable, the sort leaves titles with equal keys in the order they came in, so a wrong
    // tie can show in the result.
    std::stable_sort(titles.begin(), titles.end(),
                     [&](const std::string& a, const std::string& b) { return order.sortKey(a) < order.sortKey(b); });
    return titles;
}

} // namespace

// Checks title order in two forms, compare() and sortKey(), which must agree, and the choice of
// locale from the environment. Tests that depend on the variables hold an Environment for as long
// as they use the orders.
class TestTitleOrder : public QObject {
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void keysAgreeWithCompare();
    void ordersByTheFirstCharactersOnly();
    void localeFromEnvironment_data();
    void localeFromEnvironment();
};

// Each row is the expected result itself; order() derives its scrambled input from it.
void TestTitleOrder::order_data()
{
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("letters first, then case, lower first")
        << QStringList{"abc", "ABC", "abd", "b", "C", "zelda", "Zelda"};
    QTest::newRow("accents after the plain letter, before the next letter")
        << QStringList{"e", "E", "é", "É", "Ecco", "echo", "Echo", "écho", "Écho", "f"};
    // Digits go one by one, not as numbers: "10 Yard" precedes "2 Fast" because 1 comes before 2.
    QTest::newRow("empty title first, then spaces, digits, letters")
        << QStringList{"", " Doom", "10 Yard", "2 Fast", "Doom", "Doom 2", "Doom II"};
    QTest::newRow("letters decide before case") << QStringList{"doom", "Doom", "DOOM", "doom 2", "Doom 3"};
}

// Under the C locale the tests run in, and in the root collation.
void TestTitleOrder::order()
{
    QFETCH(QStringList, sorted);
    std::vector<std::string> titles;
    for (const QString& title : sorted)
        titles.push_back(title.toStdString());
    // Seven titles 0 to 6 become 3 2 1 0 6 5 4. Neighbours within each part arrive reversed, so a
    // tie between them stays reversed and fails the comparison.
    std::vector<std::string> shuffled(titles.rbegin(), titles.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + long(shuffled.size() / 2), shuffled.end());

    // Must come before the orders below are built, since a default TitleOrder takes its locale
    // from these variables.
    const Environment c("C.UTF-8", {}, "C.UTF-8");
    for (const TitleOrder& order : {TitleOrder(), TitleOrder(std::string())}) {
        QCOMPARE(sortedByKey(order, shuffled), titles);
        std::vector<std::string> byCompare = shuffled;
        std::stable_sort(byCompare.begin(), byCompare.end(),
                         [&](const std::string& a, const std::string& b) { return order.compare(a, b) < 0; });
        QCOMPARE(byCompare, titles);
    }
    QCOMPARE(sortedByKey(TitleOrder::instance(), shuffled), titles);
}

void TestTitleOrder::keysAgreeWithCompare()
{
    const TitleOrder order("it_IT");
    // The awkward ones are bytes that are not valid UTF-8 and a title with a NUL inside, which
    // needs its length given, or the string would end at "nul".
    const std::vector<std::string> titles{
        "", "a", "A", "à", "ab", "Ab", "b", "Pokémon", "Pokemon", "POKEMON", "Œil", "oeil", "-!-", " ", "  ",
        "Final Fantasy VII", "Final Fantasy VIII", "\xFF\xFE broken", std::string("nul\0x", 5), "nul",
    };
    for (const std::string& a : titles) {
        for (const std::string& b : titles) {
            const int byCompare = order.compare(a, b);
            const int byKey = order.sortKey(a).compare(order.sortKey(b));
            // Only the signs are compared, as the size of either result carries no meaning. The 20
            // titles make 400 pairs, each taken in both directions, and a tie in one form must be
            // a tie in the other.
            QVERIFY2((byCompare < 0) == (byKey < 0) && (byCompare > 0) == (byKey > 0),
                     qPrintable(QString("\"%1\" vs \"%2\"").arg(QString::fromStdString(a), QString::fromStdString(b))));
        }
        QCOMPARE(order.compare(a, a), 0);
    }
}

// Past kOrderedCharacters characters nothing counts, however long the
// title: a key of a title of hundreds of megabytes stays small.
void TestTitleOrder::ordersByTheFirstCharactersOnly()
{
    const TitleOrder& order = TitleOrder::instance();
    // One short of the limit, so the character added next is the last that counts. "è" takes two
    // bytes in UTF-8, so a limit counted in bytes would cut it in half.
    const std::string head(TitleOrder::kOrderedCharacters - 1, 'a');
    for (const std::string& accented : {std::string("è"), std::string("b")}) {
        const std::string shortTitle = head + accented;
        const std::string longTitle = shortTitle + std::string(std::size_t(1) << 20, 'z');
        QCOMPARE(order.compare(shortTitle, longTitle), 0);
        // These differ only in their final byte, more than a million characters past the limit.
        QCOMPARE(order.compare(longTitle + "a", longTitle + "b"), 0);
        QCOMPARE(order.sortKey(longTitle), order.sortKey(shortTitle));
        // Within them, the last one counts.
        QVERIFY(order.compare(head + "a" + longTitle, longTitle) < 0);
    }
}

// The locale comes from LC_ALL, else LC_COLLATE, else LANG; C and POSIX give
// the root collation. Swedish puts "Ö" after "Z", the root collation with "O".
void TestTitleOrder::localeFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcCollate");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("swedish");
    // Null, so Environment removes the variable, unlike the QByteArray("") in the empty LC_ALL
    // row.
    const QByteArray unset;
    QTest::newRow("LC_ALL") << QByteArray("sv_SE.UTF-8") << QByteArray("C") << QByteArray("C") << true;
    // The variables of lower rank name the opposite locale, so a wrong precedence flips the
    // result.
    QTest::newRow("LC_ALL C wins") << QByteArray("C") << QByteArray("sv_SE.UTF-8") << QByteArray("sv_SE") << false;
    QTest::newRow("empty LC_ALL is unset") << QByteArray("") << QByteArray("sv_SE.UTF-8") << unset << true;
    QTest::newRow("LC_COLLATE before LANG") << unset << QByteArray("sv_SE") << QByteArray("it_IT.UTF-8") << true;
    // The codeset after the dot, like the modifier after "@" in the next row, must not keep the
    // language from being recognised.
    QTest::newRow("LANG") << unset << unset << QByteArray("sv_SE.ISO-8859-1") << true;
    QTest::newRow("modifier") << unset << unset << QByteArray("sv_SE@euro") << true;
    QTest::newRow("POSIX") << QByteArray("POSIX") << unset << QByteArray("sv_SE") << false;
    QTest::newRow("nothing set") << unset << unset << unset << false;
}

void TestTitleOrder::localeFromEnvironment()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcCollate);
    QFETCH(QByteArray, lang);
    QFETCH(bool, swedish);
    // Declared before the order, so the variables are in place when it is built and are restored
    // only after it is gone.
    const Environment env(lcAll, lcCollate, lang);
    const TitleOrder order;
    // Swedish puts "Ö" after "Z", so "Zelda" comes first; the root collation files it with "O",
    // and "Östra" comes first.
    QCOMPARE(order.compare("Zelda", "Östra") < 0, swedish);
    QCOMPARE(order.sortKey("Zelda") < order.sortKey("Östra"), swedish);
    // Plain byte order would put "ABC" first, as "A" is 0x41 and "a" is 0x61, so this also shows
    // that C does not fall back to bytes.
    QVERIFY(order.compare("abc", "ABC") < 0); // linguistic either way
}

QTEST_APPLESS_MAIN(TestTitleOrder)
#include "tst_database_titleorder.moc"
