// Faults that the generated sessions and the fuzzers found, each kept as the
// smallest case that shows it.
#include <QStringEncoder>
#include <QtTest>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/Merge.h"
#include "database/RecordScan.h"
#include "database/RtfDocument.h"

using namespace zindra;

namespace {

const QString kFixtures = QStringLiteral(ZINDRA_FIXTURES "/robust/");

std::string fixture(const QString& name)
{
    QFile file(kFixtures + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace

class TestRegressions : public QObject {
    Q_OBJECT
private slots:
    void mergeIntoAnEmptiedEntryKeepsItsTitleFirst_data();
    void mergeIntoAnEmptiedEntryKeepsItsTitleFirst();
    void rtfFaceNameWithATabReadsBack_data();
    void rtfFaceNameWithATabReadsBack();
    void rtfSavedAsUnicodeReadsAsWellFormedText_data();
    void rtfSavedAsUnicodeReadsAsWellFormedText();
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

void TestRegressions::rtfFaceNameWithATabReadsBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("faces"); // of the runs, in order
    QTest::newRow("tabs in two face names") << "rtf-tab-in-face-name.rtf" << QStringList{"Tahoma", "Arial"};
    QTest::newRow("a face name of a tab (found by fuzzing)") << "rtf-tab-only-face-name.rtf" << QStringList{""};
}

// Found by fuzzing the RTF reader: a tab in a font table's face name was kept
// by the reader and dropped by the writer, so a copied entry did not paste
// back with its fonts. A face name holds no tab.
void TestRegressions::rtfFaceNameWithATabReadsBack()
{
    QFETCH(QString, file);
    QFETCH(QStringList, faces);
    const std::string bytes = fixture(file);
    QVERIFY(!bytes.empty());
    const std::optional<std::vector<rtf::Paragraph>> read = rtf::readFormatted(bytes);
    QVERIFY(read);
    QStringList got;
    for (const rtf::Paragraph& paragraph : *read) {
        for (const rtf::Run& run : paragraph.runs)
            got << QString::fromStdString(run.format.face);
    }
    QCOMPARE(got, faces);
    const std::optional<std::vector<rtf::Paragraph>> back = rtf::readFormatted(rtf::write(*read));
    QVERIFY(back);
    QVERIFY(*back == *read);
}

void TestRegressions::rtfSavedAsUnicodeReadsAsWellFormedText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("a control symbol of a letter's first byte") << u"{\\rtf1 a\\é b}"_qs << u"a\uFFFD b"_qs;
    QTest::newRow("\\binN ending inside a letter") << u"{\\rtf1 a\\bin1 éb}"_qs << u"a\uFFFDb"_qs;
    QTest::newRow("a fallback of a letter") << u"{\\rtf1 \\uc1\\u26085 日本}"_qs << u"日本"_qs;
}

// Found by fuzzing the reading of RTF saved as Unicode: a control symbol or
// \binN took the first bytes of a letter written as it is, and the rest of
// it went into the text as bytes that are not UTF-8.
void TestRegressions::rtfSavedAsUnicodeReadsAsWellFormedText()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    for (const auto encoding : {QStringConverter::Utf8, QStringConverter::Utf16LE}) {
        const QByteArray file = QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(rtf);
        const TextLines lines = linesFromContent(std::string_view(file.constData(), std::size_t(file.size())));
        QCOMPARE(lines.count(), std::size_t(1));
        const std::string_view line = lines.line(0);
        QCOMPARE(QString::fromUtf8(line.data(), qsizetype(line.size())), text);
        QCOMPARE(QString::fromUtf8(line.data(), qsizetype(line.size())).toStdString(), std::string(line));
    }
}

QTEST_GUILESS_MAIN(TestRegressions)
#include "tst_robust_regressions.moc"
