// A new cheats file put into a pane, as "Apri" does, and read back as the
// merge reads it.
#include <QTextDocument>
#include <QtTest>

#include "database/Merge.h"
#include "platform/PaneText.h"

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

QTEST_MAIN(TestPaneText)
#include "tst_platform_panetext.moc"
