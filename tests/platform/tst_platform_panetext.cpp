// A new cheats file put into the lower pane, as "Apri" does, and read back as
// the merge reads it.
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

#include "collection/ShownText.h"
#include "database/Merge.h"
#include "platform/LargeTextEdit.h"
#include "support/Files.h"
#include "support/PaneLines.h"

namespace {

const QString kFixtures = QStringLiteral(ZINDRA_FIXTURES "/db/");

// The file opened into a pane.
void open(LargeTextEdit& pane, const QString& path)
{
    pane.setContent(zindra::loadPane({{path, {}}}));
}

} // namespace

class TestPaneText : public QObject {
    Q_OBJECT
private slots:
    void plainFileGivesOneParagraphPerLineEnd();
    void unicodeFileByItsMark_data();
    void unicodeFileByItsMark();
    void longLinesShownCutMergedWhole_data();
    void longLinesShownCutMergedWhole();
};

// Whatever line ends a plain file uses, the pane has one paragraph for each;
// a missing final line end is not made up, and the code page is decoded.
void TestPaneText::plainFileGivesOneParagraphPerLineEnd()
{
    LargeTextEdit mixed;
    open(mixed, kFixtures + "mixed-line-ends.txt");
    QCOMPARE(mergedLines(mixed), (QStringList{"uno", "due", "Tre", "quattro", ""}));

    LargeTextEdit sample;
    open(sample, kFixtures + "sample.dat");
    const QStringList lines = mergedLines(sample);
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"Zelda", "ultima riga senza a capo"}));
    const qsizetype caffe = lines.indexOf(QString::fromUtf8("Caffè Racer"));
    QVERIFY(caffe >= 0);
    QCOMPARE(lines.value(caffe + 1), QString::fromUtf8("Premi “su” per 5€"));
}

void TestPaneText::unicodeFileByItsMark_data()
{
    QTest::addColumn<QStringConverter::Encoding>("encoding");
    QTest::newRow("UTF-8") << QStringConverter::Utf8;
    QTest::newRow("UTF-16 LE") << QStringConverter::Utf16LE;
    QTest::newRow("UTF-16 BE") << QStringConverter::Utf16BE;
}

// Rich text saved as Unicode keeps its formats; plain text its characters.
void TestPaneText::unicodeFileByItsMark()
{
    QFETCH(QStringConverter::Encoding, encoding);
    QTemporaryDir dir;
    const auto save = [&](const QString& name, const QString& text) {
        return writeBytes(dir.filePath(name), QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(text));
    };
    QVERIFY(save("nuovi.rtf", u"{\\rtf1 -!-\\par {\\b Caffè} 日本\\par}"_qs));
    QVERIFY(save("nuovi.txt", u"-!-\r\nCaffè 日本\r\n"_qs));

    LargeTextEdit rich;
    open(rich, dir.filePath("nuovi.rtf"));
    QCOMPARE(mergedLines(rich), (QStringList{"-!-", "Caffè 日本"}));
    const std::vector<zindra::FormatRun> title = rich.text().paragraphFormats(1);
    QCOMPARE(title.front().length, std::strlen("Caffè"));
    const std::size_t titleStart = rich.text().offsetOf({1, 0});
    QCOMPARE(rich.formatAt(titleStart).fontWeight(), int(QFont::Bold));
    QVERIFY(rich.formatAt(titleStart + title.front().length).fontWeight() != int(QFont::Bold));

    LargeTextEdit plain;
    open(plain, dir.filePath("nuovi.txt"));
    QCOMPARE(mergedLines(plain), (QStringList{"-!-", "Caffè 日本"}));
}

void TestPaneText::longLinesShownCutMergedWhole_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");
    const QString title = QString("Titolo ").repeated(10000) + "fine";
    const QByteArray latin1 = title.toLatin1();
    QTest::newRow("plain text") << "-!-\r\n" + latin1 + "\r\nIDDQD" << title;
    QTest::newRow("plain text, lone LF") << "-!-\n" + latin1 + "\nIDDQD\n" << title;
    QTest::newRow("rich text, the cut inside the second run")
        << "{\\rtf1 -!-\\par {\\b Titolo }" + latin1.mid(7) + "\\par IDDQD\\par}" << title;
    const QString accented = QString(70000, u'è');
    QTest::newRow("rich text, Unicode")
        << QByteArray(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                          .encode(u"{\\rtf1 -!-\\par "_qs + accented + u"\\par IDDQD\\par}"_qs))
        << accented;
}

// A new cheats file's line too long to lay out is shown cut, and the merge
// takes it whole, also after the part shown was edited.
void TestPaneText::longLinesShownCutMergedWhole()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("nuovi"), content));
    LargeTextEdit pane;
    open(pane, dir.filePath("nuovi"));

    QCOMPARE(pane.layoutOf(1).text(), title.left(int(kShownLineCharacters)) + u"…"_qs);
    QCOMPARE(mergedLines(pane), (QStringList{"-!-", title, "IDDQD"}));
    std::vector<zindra::CheatEntry> list{{"Doom", {"Doom"}}};
    std::vector<zindra::CheatEntry*> rows{&list[0]};
    const std::string text = pane.paneText();
    const zindra::MergeOutcome outcome = zindra::mergeRecords(rows, zindra::paneLines(text));
    QCOMPARE(outcome.added.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(outcome.added[0].Title), title);

    pane.setCaret(pane.text().offsetOf({1, 0}));
    pane.insertPlainText("Nuovo ");
    QCOMPARE(mergedLines(pane), (QStringList{"-!-", "Nuovo " + title, "IDDQD"}));
}

QTEST_MAIN(TestPaneText)
#include "tst_platform_panetext.moc"
