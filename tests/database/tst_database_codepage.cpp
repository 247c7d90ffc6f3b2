// The single-byte code page of plain-text cheats files, both ways.
#include <QtTest>

#include "database/CodePage.h"

using namespace zindra;

// Checks a single-byte code page in both directions: bytes to characters, whole texts to UTF-8 and
// back, and the search for the first byte outside ASCII. The tables hold the edge cases, and each
// _data slot supplies the rows for the slot of the same name. Offsets in the tables count bytes,
// not characters, and std::string::npos stands for "nothing found": no refused character for
// encode, no high byte for firstNonAscii.
class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void characters_data();
    void characters();
    void decodeToUtf8_data();
    void decodeToUtf8();
    void encodeRefuses_data();
    void encodeRefuses();
    void firstNonAscii_data();
    void firstNonAscii();
};

// Each of the 256 bytes, alone and all together, reads as one character and
// writes back as the same byte: no file changes by being read and saved.
void TestCodePage::everyByteRoundTrips()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    const std::string utf8 = cp1252::decode(all);
    std::string back;
    // npos means that the whole text was encoded; any other result is the offset where it stopped
    // being encodable.
    QCOMPARE(cp1252::encode(utf8, back), std::string::npos);
    QCOMPARE(back, all);

    // Two bytes sharing a character could not both be written back, so the 256 characters must all
    // differ.
    QSet<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char32_t c = cp1252::toUnicode(static_cast<unsigned char>(b));
        QVERIFY2(!seen.contains(c), qPrintable(QString("byte %1 repeats a character").arg(b)));
        seen.insert(c);
        const std::optional<unsigned char> again = cp1252::fromUnicode(c);
        QVERIFY(again.has_value());
        QCOMPARE(int(*again), b);
    }
}

void TestCodePage::characters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<uint>("codePoint");
    QTest::newRow("ASCII letter") << 0x41 << 0x41u;
    QTest::newRow("NUL") << 0x00 << 0x00u;
    QTest::newRow("euro sign") << 0x80 << 0x20ACu;
    // The five undefined bytes map to the code point of the same number. Without that they would
    // have no character, and a file holding them could not round-trip.
    QTest::newRow("undefined 0x81 is C1 control") << 0x81 << 0x81u;
    QTest::newRow("undefined 0x8D") << 0x8D << 0x8Du;
    QTest::newRow("undefined 0x8F") << 0x8F << 0x8Fu;
    QTest::newRow("undefined 0x90") << 0x90 << 0x90u;
    QTest::newRow("undefined 0x9D") << 0x9D << 0x9Du;
    QTest::newRow("ellipsis") << 0x85 << 0x2026u;
    QTest::newRow("left double quote") << 0x93 << 0x201Cu;
    QTest::newRow("trade mark") << 0x99 << 0x2122u;
    QTest::newRow("Y diaeresis") << 0x9F << 0x178u;
    QTest::newRow("no-break space") << 0xA0 << 0xA0u;
    QTest::newRow("e acute") << 0xE9 << 0xE9u;
    QTest::newRow("y diaeresis") << 0xFF << 0xFFu;
}

void TestCodePage::characters()
{
    QFETCH(int, byte);
    QFETCH(uint, codePoint);
    QCOMPARE(uint(cp1252::toUnicode(static_cast<unsigned char>(byte))), codePoint);
    QCOMPARE(cp1252::fromUnicode(codePoint), std::optional<unsigned char>(static_cast<unsigned char>(byte)));
}

void TestCodePage::decodeToUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("Zelda: premi A+B") << QString("Zelda: premi A+B");
    // The length is given because a NUL would otherwise end the literal after "a".
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("accents between ASCII runs")
        << QByteArray("Citt\xE0 e caff\xE8 costano 5\x80 \x85 fine 0123456789")
        << QString::fromUtf8("Città e caffè costano 5€ … fine 0123456789");
    QTest::newRow("only high bytes") << QByteArray("\x80\xFF\x81") << QString::fromUtf16(u"€ÿ\u0081");
    // High bytes fall at offsets 0, 8, 9, 24 and 28, so they both open eight-byte groups and sit
    // inside them. The literals are split where a following digit or letter would extend the hex
    // escape.
    QTest::newRow("high bytes around word edges")
        << QByteArray("\xE8" "1234567\xE9\xE8" "abcdefghijklmn\x80" "xyz\xFF")
        << QString::fromUtf8("è1234567éèabcdefghijklmn€xyzÿ");
    QTest::newRow("long ASCII run before and after")
        << QByteArray(40, 'a') + "\x99" + QByteArray(40, 'b') << QString(40, 'a') + "™" + QString(40, 'b');
}

void TestCodePage::decodeToUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::string utf8 = cp1252::decode(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QCOMPARE(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), text);

    // Decoding in place must give the same bytes as decode(), even though the text can grow: the
    // single byte 0x80 becomes three bytes in UTF-8.
    std::string inPlace = bytes.toStdString();
    cp1252::decodeInPlace(inPlace);
    QCOMPARE(inPlace, utf8);
}

// A character the code page cannot hold, or text that is not UTF-8 at all,
// is reported at its offset instead of being written as something else.
void TestCodePage::encodeRefuses_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<int>("offset");
    QTest::newRow("Japanese") << QString("Final Fantasy ファイナル").toUtf8() << 14;
    // The accented letter takes two bytes, so "caffè " is 4 + 2 + 1 = 7 bytes long, though only 6
    // characters.
    QTest::newRow("emoji after accent") << QString::fromUtf8("caffè ☕").toUtf8() << 7;
    // Byte 0x80 already stands for the euro sign, so U+0080 has no byte of its own, unlike U+0081,
    // which keeps its number.
    QTest::newRow("Latin-1 supplement C1 taken by euro") << QByteArray("x\xC2\x80") << 1;
    QTest::newRow("L with stroke") << QString::fromUtf8("Łódź").toUtf8() << 0;
    QTest::newRow("replacement character") << QString::fromUtf8("a\uFFFD").toUtf8() << 1;
    QTest::newRow("lone continuation byte") << QByteArray("ab\x80") << 2;
    // The offset is that of the lead byte that begins the broken sequence, not the end of the
    // text.
    QTest::newRow("truncated sequence") << QByteArray("ab\xC3") << 2;
    QTest::newRow("overlong NUL") << QByteArray("ab\xC0\x80") << 2;
    // Decoded loosely, these three bytes would give 0xE9, a character the page does hold. The
    // refusal is therefore about the form of the UTF-8, not the character.
    QTest::newRow("overlong e acute") << QByteArray("\xE0\x83\xA9") << 0;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << 0;
}

void TestCodePage::encodeRefuses()
{
    QFETCH(QByteArray, utf8);
    QFETCH(int, offset);
    std::string out;
    // Only the offset is compared; what a refused call leaves in out is not checked.
    QCOMPARE(cp1252::encode(std::string_view(utf8.constData(), std::size_t(utf8.size())), out), std::size_t(offset));
}

void TestCodePage::firstNonAscii_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset"); // -1: none
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("short ASCII") << QByteArray("abc") << -1;
    QTest::newRow("long ASCII") << QByteArray(1000, 'x') << -1;
    QTest::newRow("first byte") << QByteArray("\xE9xxxxxxxxxxxxxxx") << 0;
    QTest::newRow("last byte of a word") << QByteArray("xxxxxxx\xE9xxxxxxxxx") << 7;
    // Twenty bytes make two groups of eight and a rest of four, and the high byte is the last of
    // that rest.
    QTest::newRow("in the tail") << QByteArray("xxxxxxxxxxxxxxxxxxx\xFF") << 19;
}

void TestCodePage::firstNonAscii()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    const std::size_t found = cp1252::firstNonAscii(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // The table's -1 is turned into npos here, since an offset of type std::size_t cannot be
    // negative.
    QCOMPARE(found, offset < 0 ? std::string_view::npos : std::size_t(offset));
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_database_codepage.moc"
