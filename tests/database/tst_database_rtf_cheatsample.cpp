// The sample collection and the sample new cheats file read as the same
// lines whether they are plain text or rich text.
#include <QtTest>

#include "database/CheatFile.h"
#include "database/RtfDocument.h"

using namespace zindra;

class RtfCheatSample : public QObject {
    Q_OBJECT

private slots:
    void sameLines_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("rich");
        // The RTF copy of cheats.dat was saved by LibreOffice; the new cheats
        // file's RTF twin comes with the assets.
        QTest::newRow("collection") << QStringLiteral(ZINDRA_ASSETS "/cheats.dat")
                                    << QStringLiteral(ZINDRA_FIXTURES "/rtf/cheats-sample.rtf");
        QTest::newRow("new cheats file") << QStringLiteral(ZINDRA_ASSETS "/samples/nuovi-cheats.txt")
                                         << QStringLiteral(ZINDRA_ASSETS "/samples/nuovi-cheats.rtf");
    }

    void sameLines() {
        QFETCH(QString, plain);
        QFETCH(QString, rich);
        const TextBytes plainBytes = readFileBytes(plain);
        const TextBytes richBytes = readFileBytes(rich);
        QVERIFY(!rtf::isRtf(std::string_view(plainBytes.data(), plainBytes.size())));
        QVERIFY(rtf::readText(std::string_view(richBytes.data(), richBytes.size())).has_value());

        const TextLines plainLines = readCheatFile(plain);
        const TextLines richLines = readCheatFile(rich);
        QVERIFY(plainLines.count() > 20);
        QCOMPARE(richLines.count(), plainLines.count());
        for (std::size_t k = 0; k < plainLines.count(); ++k) {
            QCOMPARE(QString::fromStdString(std::string(richLines.line(k))),
                     QString::fromStdString(std::string(plainLines.line(k))));
        }
    }
};

QTEST_GUILESS_MAIN(RtfCheatSample)
#include "tst_database_rtf_cheatsample.moc"
