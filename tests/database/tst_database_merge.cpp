// The merge of a new cheats file's records into an entry list, as plain code:
// which entry each record extends or makes, the lines that go in, the marks
// and the status text.
#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/Merge.h"

using namespace zindra;

namespace {

// Writes entries, panes and expected results as plain text, runs the merge on them and compares
// text with text. MergeFixture builds the entries and passes the pane through paneLines() to
// mergeRecords(), which extends listed entries in place and returns new ones in a MergeOutcome;
// describe() then turns both kinds back into text, with a tick for those that a record extended.
// Smaller tests take the steps apart: appendLine() for empty lines, paneLines() for line ends, and
// foldTitle() for which titles count as the same.
std::string utf8(const QString& s) { return s.toStdString(); }

// "Title\nline\nline": the entry's Lines; the title is the first of them.
CheatEntry entryFrom(const QString& text)
{
    CheatEntry entry;
    // split() keeps empty parts, so "\ne1" makes an entry with an empty title and "Zelda\nz1\n"
    // one whose last line is empty. Even an empty text gives one part, so first() has something to
    // return.
    const QStringList lines = text.split(u'\n');
    entry.Title = utf8(lines.first());
    for (const QString& line : lines)
        entry.Lines.push_back(utf8(line));
    return entry;
}

// The reverse of entryFrom(), with the tick in front. It prints Lines and not Title, so merge()
// compares the titles on their own.
QString describe(const CheatEntry& entry, bool ticked)
{
    QStringList lines;
    for (std::string_view line : entry.Lines)
        lines << QString::fromUtf8(line.data(), qsizetype(line.size()));
    return (ticked ? "[x] " : "[ ] ") + lines.join(u'\n');
}

// Positions count within one list only: extendedExisting goes with the fixture's list,
// extendedAdded with outcome.added.
bool contains(const std::vector<std::size_t>& positions, std::size_t p)
{
    return std::find(positions.begin(), positions.end(), p) != positions.end();
}

// A list of entries as the update window holds them, and the merge run on it.
struct MergeFixture {
    std::vector<std::unique_ptr<CheatEntry>> owned;
    // Plain pointers in list order, which is the order the merge searches. The entries belong to
    // owned, whose order may differ; as each is allocated on its own, they stay where they are
    // when owned grows.
    std::vector<CheatEntry*> list;

    explicit MergeFixture(const QStringList& entries)
    {
        for (const QString& text : entries) {
            owned.push_back(std::make_unique<CheatEntry>(entryFrom(text)));
            list.push_back(owned.back().get());
        }
    }

    MergeOutcome merge(const QString& pane)
    {
        // Kept in a local because lines only holds views. The outcome is read after this text is
        // gone, so it must own its strings.
        const std::string text = utf8(pane);
        const std::vector<std::string_view> lines = paneLines(text);
        return mergeRecords(list, lines);
    }

    QStringList described(const MergeOutcome& outcome) const
    {
        QStringList out;
        for (std::size_t i = 0; i < list.size(); ++i)
            out << describe(*list[i], contains(outcome.extendedExisting, i));
        return out;
    }
};

QStringList describedAdded(const MergeOutcome& outcome)
{
    QStringList out;
    for (std::size_t i = 0; i < outcome.added.size(); ++i)
        out << describe(outcome.added[i], contains(outcome.extendedAdded, i));
    return out;
}

// The expected status text. "changed" counts records that extended an entry, not entries, and
// "lines" includes the title line of each new entry.
QString status(int added, int changed, int lines)
{
    return QStringLiteral("%1 giochi aggiunti - %2 giochi modificati - %3 linee aggiunte")
        .arg(added).arg(changed).arg(lines);
}

// Every letter of Windows-1252 that has a case partner there, capital and small.
const QString kCapitals = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZŠŒŽŸÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ");
// Letter i here is the partner of letter i in kCapitals. titlesMatch_data() walks both with one
// index, so length and order must stay equal.
const QString kSmalls = QStringLiteral("abcdefghijklmnopqrstuvwxyzšœžÿàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ");

} // namespace

class TestMerge : public QObject {
    Q_OBJECT

private slots:
    void appendLineRule_data();
    void appendLineRule();
    void paneLinesAreParagraphs_data();
    void paneLinesAreParagraphs();
    void merge_data();
    void merge();
    void mergingTheSameContentTwice();
    void titlesMatch_data();
    void titlesMatch();
    void codePageLettersFoldApart();
};

void TestMerge::appendLineRule_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("appended");

    QTest::newRow("empty line into an empty list") << QStringList{} << "" << true;
    QTest::newRow("empty line after text") << QStringList{"a"} << "" << true;
    // The only case refused: an empty line right after an empty one. A line of spaces counts as
    // text on either side, as the next two rows show.
    QTest::newRow("empty line after an empty line") << QStringList{"a", ""} << "" << false;
    QTest::newRow("spaces after an empty line") << QStringList{"a", ""} << "  " << true;
    QTest::newRow("empty line after spaces") << QStringList{"a", " "} << "" << true;
    QTest::newRow("text after an empty line") << QStringList{""} << "b" << true;
}

void TestMerge::appendLineRule()
{
    QFETCH(QStringList, before);
    QFETCH(QString, line);
    QFETCH(bool, appended);

    LineList lines;
    // push_back() puts the lines in as they are, without the rule that appendLine() applies.
    for (const QString& l : before)
        lines.push_back(utf8(l));
    LineList expected = lines;
    if (appended)
        expected.push_back(utf8(line));

    // The result tells whether the line went in; when it did not, the list must be as it was.
    QCOMPARE(appendLine(lines, utf8(line)), appended);
    QCOMPARE(lines.toVector(), expected.toVector());
}

void TestMerge::paneLinesAreParagraphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty pane") << "" << QStringList{};
    // A line break ends a line rather than parting two: "\n" is one empty line and not two, while
    // a pane without any characters has no line.
    QTest::newRow("one line break") << "\n" << QStringList{""};
    QTest::newRow("final line break not a line") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("no final line break") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("two final line breaks") << "a\n\n" << QStringList{"a", ""};
    QTest::newRow("CR LF and lone CR") << "a\r\nb\rc\r\n\r\nd" << QStringList{"a", "b", "c", "", "d"};
    QTest::newRow("paragraph and line separators")
        << QString::fromUtf8("a\u2029b\u2028c\u2029") << QStringList{"a", "b", "c"};
    // U+2027 comes right before the separators U+2028 and U+2029, and in UTF-8 differs from them
    // in the last byte only, so a test of the first two bytes would cut here.
    QTest::newRow("other characters kept")
        << QString::fromUtf8("  -!- \u2027\u00a0é\t\n") << QStringList{QString::fromUtf8("  -!- \u2027\u00a0é\t")};
    QTest::newRow("a long paragraph stays whole")
        << QString(5000, u'x') + "\n-!-" << QStringList{QString(5000, u'x'), "-!-"};
}

void TestMerge::paneLinesAreParagraphs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    const std::string bytes = utf8(text);
    QStringList got;
    for (std::string_view line : paneLines(bytes))
        got << QString::fromUtf8(line.data(), qsizetype(line.size()));
    QCOMPARE(got, lines);
}

void TestMerge::merge_data()
{
    QTest::addColumn<QStringList>("list");    // entries before, in list order
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QStringList>("after");   // the same entries afterwards, "[x]" when ticked
    QTest::addColumn<QStringList>("added");   // new entries in the order made
    // Whether the pane held any record at all, compared with metRecord; it is true even when no
    // line went in.
    QTest::addColumn<bool>("boxesOn");
    QTest::addColumn<QString>("status");

    const QStringList zelda{"Zelda\nz1"};
    const QStringList zeldaAfter{"[ ] Zelda\nz1"};

    QTest::newRow("new title")
        << zelda << "-!-\nMario\nm1\nm2\n"
        << zeldaAfter << QStringList{"[ ] Mario\nm1\nm2"} << true << status(1, 0, 3);
    // The entry keeps its own spelling "Zelda", and the record's title is not added as a line:
    // only z2 counts.
    QTest::newRow("same title in another case")
        << zelda << "-!-\nZELDA\nz2\n"
        << QStringList{"[x] Zelda\nz1\nz2"} << QStringList{} << true << status(0, 1, 1);
    QTest::newRow("accented title in another case")
        << QStringList{"Àçñœš Ÿ\na"} << "-!-\nàÇÑŒŠ ÿ\nb"
        << QStringList{"[x] Àçñœš Ÿ\na\nb"} << QStringList{} << true << status(0, 1, 1);
    QTest::newRow("prefix in both directions")
        << zelda << "-!-\nZeld\nx\n-!-\nzelda II\ny\n"
        << zeldaAfter << QStringList{"[ ] Zeld\nx", "[ ] zelda II\ny"} << true << status(2, 0, 4);
    // Entries made earlier in the same merge are searched too. The second record extends the new
    // Mario, so that one entry counts both as added and as changed.
    QTest::newRow("same title twice in one file")
        << zelda << "-!-\nMario\nm1\n-!-\nMARIO\nm2\n"
        << zeldaAfter << QStringList{"[x] Mario\nm1\nm2"} << true << status(1, 1, 3);
    QTest::newRow("first of the case variants in list order")
        << QStringList{"abc\n1", "ABC\n2"} << "-!-\naBc\n3"
        << QStringList{"[x] abc\n1\n3", "[ ] ABC\n2"} << QStringList{} << true << status(0, 1, 1);
    // List order decides, not the closer spelling: "abc" goes to "ABC" because that entry comes
    // first.
    QTest::newRow("first case variant even when a later one is exact")
        << QStringList{"ABC\n2", "abc\n1"} << "-!-\nabc\n3"
        << QStringList{"[x] ABC\n2\n3", "[ ] abc\n1"} << QStringList{} << true << status(0, 1, 1);
    // A record without text still ticks the entry it finds, with no line added. The new Mario
    // counts one line, its title.
    QTest::newRow("title-only records")
        << zelda << "-!-\nzelda\n-!-\nMario"
        << QStringList{"[x] Zelda\nz1"} << QStringList{"[ ] Mario"} << true << status(1, 1, 1);
    // With no line after the marker the title is empty. That empty line is still stored and
    // counted: Mario, m1 and the empty title make 3.
    QTest::newRow("marker on the last line makes an empty title")
        << zelda << "-!-\nMario\nm1\n-!-\n"
        << zeldaAfter << QStringList{"[ ] Mario\nm1", "[ ] "} << true << status(2, 0, 3);
    QTest::newRow("marker on the last line finds the empty title")
        << QStringList{"\ne1", "Zelda\nz1"} << "x\n-!-"
        << QStringList{"[x] \ne1", "[ ] Zelda\nz1"} << QStringList{} << true << status(0, 1, 0);
    // The empty title is already the entry's last line, so the empty line after it is refused and
    // only x follows: 2 lines.
    QTest::newRow("empty title, then an empty line")
        << QStringList{} << "-!-\n\n\nx"
        << QStringList{} << QStringList{"[ ] \nx"} << true << status(1, 0, 2);
    QTest::newRow("runs of empty lines collapse, spaces stay")
        << zelda << "-!-\nMario\nm1\n\n\n\n  \n\n\nm2\n\n"
        << zeldaAfter << QStringList{"[ ] Mario\nm1\n\n  \n\nm2\n"} << true << status(1, 0, 7);
    // The rule looks at the entry's last line from before the merge. That line is empty, so the
    // record's first empty line is refused; z2 and one empty line go in, the last is refused
    // again.
    QTest::newRow("first text line dropped after an entry's empty last line")
        << QStringList{"Zelda\nz1\n"} << "-!-\nzelda\n\nz2\n\n\n"
        << QStringList{"[x] Zelda\nz1\n\nz2\n"} << QStringList{} << true << status(0, 1, 2);
    QTest::newRow("final line break adds nothing")
        << QStringList{} << "-!-\nMario\nm1\n"
        << QStringList{} << QStringList{"[ ] Mario\nm1"} << true << status(1, 0, 2);
    QTest::newRow("no final line break")
        << QStringList{} << "-!-\nMario\nm1"
        << QStringList{} << QStringList{"[ ] Mario\nm1"} << true << status(1, 0, 2);
    QTest::newRow("lines before the first marker")
        << zelda << "Intro\nzelda\n\n-!-\nMario\nm1"
        << zeldaAfter << QStringList{"[ ] Mario\nm1"} << true << status(1, 0, 2);
    // A marker must be the whole line. With a space before or after it, no record starts and
    // everything is passed over.
    QTest::newRow("marker with a space merges nothing")
        << zelda << " -!-\nMario\n-!- \nzelda\nz2\n"
        << zeldaAfter << QStringList{} << false << status(0, 0, 0);
    QTest::newRow("lines holding marker and more go in unchanged")
        << zelda << "-!-\nzelda\n-!- \n -!-\nx-!-x\n"
        << QStringList{"[x] Zelda\nz1\n-!- \n -!-\nx-!-x"} << QStringList{} << true << status(0, 1, 3);
    QTest::newRow("empty pane")
        << zelda << ""
        << zeldaAfter << QStringList{} << false << status(0, 0, 0);
    // A marker followed by another does not take it as its title; the record starts at the second
    // one.
    QTest::newRow("doubled marker: the first is passed over")
        << zelda << "-!-\n-!-\nzelda\nz2"
        << QStringList{"[x] Zelda\nz1\nz2"} << QStringList{} << true << status(0, 1, 1);
    QTest::newRow("doubled marker at the end")
        << zelda << "-!-\nMario\n-!-\n-!-\n"
        << zeldaAfter << QStringList{"[ ] Mario", "[ ] "} << true << status(2, 0, 2);
    QTest::newRow("paragraph separators end lines")
        << zelda << QString::fromUtf8("-!-\u2029zelda\u2028z2\r\nz3\u2029")
        << QStringList{"[x] Zelda\nz1\nz2\nz3"} << QStringList{} << true << status(0, 1, 2);
    // Four records extend something, zelda, donkey kong, PAC-MAN and Zelda, but only three entries
    // are ticked. The 5 lines are z2, Pac-Man, p1, p2 and z3.
    QTest::newRow("several records, old and new")
        << QStringList{"Donkey Kong\nd1", "Zelda\nz1"}
        << "-!-\nzelda\nz2\n-!-\nPac-Man\np1\n-!-\ndonkey kong\n-!-\nPAC-MAN\np2\n-!-\nZelda\nz3"
        << QStringList{"[x] Donkey Kong\nd1", "[x] Zelda\nz1\nz2\nz3"}
        << QStringList{"[x] Pac-Man\np1\np2"} << true << status(1, 4, 5);
}

void TestMerge::merge()
{
    QFETCH(QStringList, list);
    QFETCH(QString, pane);
    QFETCH(QStringList, after);
    QFETCH(QStringList, added);
    QFETCH(bool, boxesOn);
    QFETCH(QString, status);

    MergeFixture fixture(list);
    const MergeOutcome outcome = fixture.merge(pane);

    // Read after the merge, which changed these same entries through the list's pointers.
    QCOMPARE(fixture.described(outcome), after);
    QCOMPARE(describedAdded(outcome), added);
    QCOMPARE(outcome.metRecord, boxesOn);
    QCOMPARE(QString::fromStdString(mergeStatusText(outcome)), status);
    // Titles stay as they were; new entries are titled by their first line.
    for (std::size_t i = 0; i < fixture.list.size(); ++i)
        QCOMPARE(QString::fromStdString(fixture.list[i]->Title), list[qsizetype(i)].section(u'\n', 0, 0));
    for (const CheatEntry& entry : outcome.added)
        QCOMPARE(std::string_view(entry.Title), entry.Lines.front());
}

void TestMerge::mergingTheSameContentTwice()
{
    MergeFixture fixture({"Zelda\nz1"});
    const QString pane = "-!-\nZelda\nz2\n-!-\nMario\nm1\n\n";

    MergeOutcome first = fixture.merge(pane);
    // The 4 lines are z2, Mario, m1 and the empty line. The counts are read before the new entry
    // is moved out of the outcome.
    QCOMPARE(QString::fromStdString(mergeStatusText(first)), status(1, 1, 4));
    // As the window does: the new entry takes its sorted place in the list.
    fixture.owned.push_back(std::make_unique<CheatEntry>(std::move(first.added.at(0))));
    // Mario sorts before Zelda, so it goes to the front and has position 0 in the next outcome,
    // though owned holds it last.
    fixture.list.insert(fixture.list.begin(), fixture.owned.back().get());

    // Text lines already there are added again: z2, m1 and the empty line, which now follows m1
    // and so is not refused. Mario, no longer new, is found in the list.
    const MergeOutcome second = fixture.merge(pane);
    QCOMPARE(fixture.described(second),
             (QStringList{"[x] Mario\nm1\n\nm1\n", "[x] Zelda\nz1\nz2\nz2"}));
    QVERIFY(second.added.empty());
    QCOMPARE(QString::fromStdString(mergeStatusText(second)), status(0, 2, 3));
}

void TestMerge::titlesMatch_data()
{
    QTest::addColumn<QString>("listTitle");
    QTest::addColumn<QString>("recordTitle");
    QTest::addColumn<bool>("match");

    // For Š the row sets "xŠy" against "XšY": the letter is a capital in the list and small in the
    // record, its neighbours the other way round, so both sides need folding.
    for (qsizetype i = 0; i < kCapitals.size(); ++i)
        QTest::addRow("%s/%s", qPrintable(kCapitals.mid(i, 1)), qPrintable(kSmalls.mid(i, 1)))
            << "x" + kCapitals.mid(i, 1) + "y" << "X" + kSmalls.mid(i, 1) + "Y" << true;

    QTest::newRow("exact") << "Zelda" << "Zelda" << true;
    QTest::newRow("accent counts") << "Pokémon" << "Pokemon" << false;
    // Folding goes letter by letter and never turns one letter into two; the capital ẞ in the next
    // row does match ß.
    QTest::newRow("sharp s is not SS") << "Straße" << "STRASSE" << false;
    QTest::newRow("capital sharp s") << "Straße" << "STRAẞE" << true;
    QTest::newRow("trailing space") << "Zelda" << "Zelda " << false;
    QTest::newRow("leading space") << "Zelda" << " Zelda" << false;
    QTest::newRow("empty and space") << "" << " " << false;
    QTest::newRow("outside the code page") << "Ωμέγα" << "ΩΜΈΓΑ" << true;
}

void TestMerge::titlesMatch()
{
    QFETCH(QString, listTitle);
    QFETCH(QString, recordTitle);
    QFETCH(bool, match);

    MergeFixture fixture({listTitle});
    const MergeOutcome outcome = fixture.merge("-!-\n" + recordTitle + "\nnew");
    QCOMPARE(outcome.gamesChanged, std::size_t(match ? 1 : 0));
    QCOMPARE(outcome.added.size(), std::size_t(match ? 0 : 1));
    // The entry starts with its title alone. A match adds "new" to it; otherwise both record lines
    // go into a new entry and this one keeps its single line.
    QCOMPARE(fixture.list[0]->Lines.size(), std::size_t(match ? 2 : 1));
}

// Folding may not merge different letters: each letter of the code page,
// and each digit and sign, keeps a fold of its own.
void TestMerge::codePageLettersFoldApart()
{
    const QString others = QStringLiteral("0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~€ƒ„…†‡ˆ‰‹‘’“”•–—˜™›¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿×ß÷");
    std::set<std::string> folds;
    for (const QString& text : {kSmalls, others}) {
        // insert() reports false when an earlier character already gave this fold, so any two that
        // fold together fail at the second. Capitals are left out, as they are meant to share the
        // fold of their small partners.
        for (QChar c : text)
            QVERIFY2(folds.insert(foldTitle(utf8(QString(c)))).second, qPrintable(QString(c)));
    }
}

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_database_merge.moc"
