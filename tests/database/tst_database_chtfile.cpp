// A .cht file as the record it becomes in the lower pane.
#include <QtTest>

#include "database/ChtFile.h"

// Feeds the bytes of .cht files to chtRecord under one fixed game title and compares the text that
// comes back, whole, with the expected record. Qt Test runs record() once for each row of
// record_data(), so a new case is just a new row. Every row expects either a title block followed
// by descriptions, with codes indented by four spaces beneath them, or nothing at all.
class TestChtFile : public QObject {
    Q_OBJECT
private slots:
    void record_data();
    void record();
};

void TestChtFile::record_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("record");
    // Starts every record that isn't empty. Its second line must match the title that record()
    // passes in.
    const QString head = QStringLiteral("-!-\nSuper Mario World (USA)\n");

    QTest::newRow("descriptions and codes, other keys ignored")
        << QByteArray("cheats = 2\n\ncheat0_desc = \"Infinite Lives\"\ncheat0_code = \"7E0DBE:09\"\n"
                      "cheat0_enable = false\ncheat1_desc = \"Star\"\ncheat1_code = \"7E1490:FF+7E1491:FF\"\n")
        << head + "Infinite Lives\n    7E0DBE:09\nStar\n    7E1490:FF+7E1491:FF\n";
    QTest::newRow("quotes inside a value: from the first to the last")
        << QByteArray("cheat0_desc = \"Press \"A\" then \"B\"\"\ncheat0_code = \"\"0001\"\n")
        << head + "Press \"A\" then \"B\"\n    \"0001\n";
    QTest::newRow("spaces at a value's ends and around the key")
        << QByteArray("   cheat0_desc\t=   \"  Lives  \"   \n cheat0_code =\" 1234 \"\n")
        << head + "Lives\n    1234\n";
    // Blanks are trimmed before the test for emptiness, so cheat2 loses its description of three
    // spaces and leaves only the indented X.
    QTest::newRow("a missing code, a missing description, an empty one")
        << QByteArray("cheat0_desc = \"Only a name\"\ncheat1_code = \"C0DE\"\ncheat2_desc = \"   \"\ncheat2_code = \"X\"\n")
        << head + "Only a name\n    C0DE\n    X\n";
    // Order follows the number, not the file or the alphabet: 1, 2, 9, 10, where sorting as text
    // would put 10 before 2.
    QTest::newRow("keys out of order, cheat10 after cheat9")
        << QByteArray("cheat10_desc = \"ten\"\ncheat9_code = \"9999\"\ncheat2_desc = \"two\"\ncheat9_desc = \"nine\"\n"
                      "cheat1_desc = \"one\"\n")
        << head + "one\ntwo\nnine\n    9999\nten\n";
    QTest::newRow("a key given twice: the last counts")
        << QByteArray("cheat0_desc = \"first\"\ncheat0_desc = \"second\"\n") << head + "second\n";
    QTest::newRow("CR LF, and no line end at the end")
        << QByteArray("cheat0_desc = \"Lives\"\r\ncheat0_code = \"7E:09\"\r\ncheat1_desc = \"Time\"")
        << head + "Lives\n    7E:09\nTime\n";
    // Only LF ends a line here, so this is one line with one key, and its value runs from the
    // first quote to the last, across the CR.
    QTest::newRow("a CR that ends no line stays in the line's text outside the value")
        << QByteArray("cheat0_desc = \"a\"\rcheat0_code = \"b\"\n") << head + "a\"\rcheat0_code = \"b\n";
    // The literal is split after \xBF because the c of cheat0 is a hex digit and would be taken
    // into the escape.
    QTest::newRow("byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBF" "cheat0_desc = \"Vite infinite \xE2\x98\x86\"\n")
        << head + QString::fromUtf8("Vite infinite ☆\n");
    // One invalid byte, \xE9, changes the reading of the whole file: the last three bytes, a star
    // in the row above, become three characters.
    QTest::newRow("not UTF-8: Windows-1252 throughout")
        << QByteArray("cheat0_desc = \"Pok\xE9mon \x93" "caff\xE8\x94 \xE2\x98\x86\"\n")
        << head + QString::fromUtf8("Pokémon “caffè” â˜†\n");
    QTest::newRow("a value without its closing quote is empty")
        << QByteArray("cheat0_desc = \"unterminated\ncheat0_code = 1234\ncheat1_desc = \"ok\"\n") << head + "ok\n";
    QTest::newRow("keys that only look like cheats")
        << QByteArray("cheat_desc = \"x\"\ncheatA_desc = \"x\"\ncheat0_descr = \"x\"\nCheat0_desc = \"x\"\n"
                      "xcheat0_desc = \"x\"\ncheat0_desc \"no equals\"\n")
        << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("other keys only")
        << QByteArray("cheats = 1\ncheat0_enable = true\ncheat0_address = \"123\"\n") << QString();
    // With nothing to list, the title block is left out too.
    QTest::newRow("descriptions and codes all empty")
        << QByteArray("cheats = 1\ncheat0_desc = \"\"\ncheat0_code = \"  \"\n") << QString();
}

void TestChtFile::record()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, record);
    const std::string made = zindra::chtRecord(std::string_view(file.constData(), std::size_t(file.size())),
                                               "Super Mario World (USA)");
    QCOMPARE(QString::fromStdString(made), record);
}

QTEST_GUILESS_MAIN(TestChtFile)
#include "tst_database_chtfile.moc"
