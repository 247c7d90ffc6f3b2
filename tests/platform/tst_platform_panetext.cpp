// A new cheats file put into a pane, as "Apri" does, and read back as the
// merge reads it.
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include "database/Merge.h"
#include "platform/PaneText.h"
#include "support/Files.h"

namespace {

const QString kFixtures = QStringLiteral(ZINDRA_FIXTURES "/db/");

QStringList mergedLines(const QTextDocument& pane)
{
    const std::string text = paneRawText(pane);
    QStringList out;
    for (std::string_view line : zindra::paneLines(text))
        out << QString::fromUtf8(line.data(), qsizetype(line.size()));
    return out;
}

} // namespace

class TestPaneText : public QObject {
    Q_OBJECT
private slots:
    void plainFileGivesOneParagraphPerLineEnd();
    void unicodeFileByItsMark_data();
    void unicodeFileByItsMark();
};

// Whatever line ends a plain file uses, the pane has one paragraph for each;
// a missing final line end is not made up, and the code page is decoded.
void TestPaneText::plainFileGivesOneParagraphPerLineEnd()
{
    QTextDocument mixed;
    loadNewCheatsFile(kFixtures + "mixed-line-ends.txt", mixed);
    QCOMPARE(mergedLines(mixed), (QStringList{"uno", "due", "Tre", "quattro", ""}));

    QTextDocument sample;
    loadNewCheatsFile(kFixtures + "sample.dat", sample);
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

    QTextDocument rich;
    loadNewCheatsFile(dir.filePath("nuovi.rtf"), rich);
    QCOMPARE(mergedLines(rich), (QStringList{"-!-", "Caffè 日本"}));
    const QTextBlock title = rich.findBlockByNumber(1);
    QCOMPARE(title.begin().fragment().text(), u"Caffè"_qs);
    QCOMPARE(title.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));

    QTextDocument plain;
    loadNewCheatsFile(dir.filePath("nuovi.txt"), plain);
    QCOMPARE(mergedLines(plain), (QStringList{"-!-", "Caffè 日本"}));
}

QTEST_MAIN(TestPaneText)
#include "tst_platform_panetext.moc"
