// Faults that the generated sessions and the fuzzers found, each kept as the
// smallest case that shows it.
#include <QtTest>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/Merge.h"
#include "database/RecordScan.h"

using namespace zindra;

class TestRegressions : public QObject {
    Q_OBJECT
private slots:
    void mergeIntoAnEmptiedEntryKeepsItsTitleFirst_data();
    void mergeIntoAnEmptiedEntryKeepsItsTitleFirst();
};

void TestRegressions::mergeIntoAnEmptiedEntryKeepsItsTitleFirst_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("status");
    // An edit that empties the upper pane leaves an entry with no lines and
    // an empty title; a record with an empty title then extends it.
    QTest::newRow("empty title, text merged") << "" << "-!-\n\nIDKFA\n" << QStringList{"", "IDKFA"}
                                              << "0 giochi aggiunti - 1 giochi modificati - 2 linee aggiunte";
    QTest::newRow("empty title, marker as last line") << "" << "-!-" << QStringList{""}
                                                      << "0 giochi aggiunti - 1 giochi modificati - 1 linee aggiunte";
    QTest::newRow("a title kept without lines") << "Doom" << "-!-\nDOOM\nIDDQD" << QStringList{"Doom", "IDDQD"}
                                                << "0 giochi aggiunti - 1 giochi modificati - 2 linee aggiunte";
}

// Found by the generated sessions: the merged lines went in first, so once
// saved the entry came back titled with its first merged line.
void TestRegressions::mergeIntoAnEmptiedEntryKeepsItsTitleFirst()
{
    QFETCH(QString, title);
    QFETCH(QString, pane);
    QFETCH(QStringList, lines);
    QFETCH(QString, status);
    std::vector<CheatEntry> list{{"Zelda", {"Zelda"}}, {title.toStdString(), {}}};
    std::vector<CheatEntry*> rows{&list[0], &list[1]};
    const std::string text = pane.toStdString();
    const MergeOutcome outcome = mergeRecords(rows, paneLines(text));
    QCOMPARE(QString::fromStdString(mergeStatusText(outcome)), status);
    QStringList got;
    for (std::string_view line : list[1].Lines)
        got << QString::fromUtf8(line.data(), qsizetype(line.size()));
    QCOMPARE(got, lines);

    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    const std::vector<const CheatEntry*> saved{&list[0], &list[1]};
    writeCheatFile(path, saved);
    const std::vector<CheatEntry> back = scanRecords(readCheatFile(path));
    QCOMPARE(back.size(), std::size_t(2));
    QCOMPARE(back[1].Title, title.toStdString());
    QVERIFY(back[1] == list[1]);
}

QTEST_GUILESS_MAIN(TestRegressions)
#include "tst_robust_regressions.moc"
