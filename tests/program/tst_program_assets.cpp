// The shipped pictures and sample files: pictures load from the program's
// resources at their fixed sizes and are stored in the formats the windows
// expect; the sample collection is exactly what a save would write.
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <unicode/ucnv.h>
#include <unicode/ucol.h>

#include <memory>

#include "platform/Assets.h"

namespace {

// The same pictures are reached in two ways: as files on disk, where the stored bytes can be
// examined, and below as resources built into the program, where loading is tested.
const QString kImages = QStringLiteral(ZINDRA_ASSETS "/images/");
const QString kResources = QStringLiteral(":/assets/images/");

// A file that cannot be opened gives empty bytes rather than an error. The callers' checks of
// size, prefix or number of titles then fail on it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Bitmap and icon headers store their numbers with the low byte first, so the bytes 20 00 00 00 in
// hex read as 32 on any machine. These readers do not check bounds; the caller must first make
// sure that the file reaches past the field.
quint16 u16(const QByteArray& bytes, int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 u32(const QByteArray& bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }
qint32 s32(const QByteArray& bytes, int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); }

// Splits CR LF text into lines; fails on a lone CR or LF or a missing final CR LF.
bool crlfLines(const QByteArray& text, QList<QByteArray>* lines, QString* fault)
{
    // Each CR must have an LF after it and each LF a CR before it. The tests for the first and the
    // last byte come first in their conditions, which keeps the neighbour's index inside the text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            *fault = QStringLiteral("lone CR at byte %1").arg(i);
            return false;
        }
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            *fault = QStringLiteral("lone LF at byte %1").arg(i);
            return false;
        }
    }
    // Empty text is accepted and gives no lines, so callers that need content have to check for it
    // themselves.
    if (!text.isEmpty() && !text.endsWith("\r\n")) {
        *fault = QStringLiteral("no CR LF after the last line");
        return false;
    }
    *lines = text.split('\n');
    // The text ends with LF, so the split leaves an empty piece at the end, which is dropped here,
    // and a CR on each line, which is cut off below. "a", CR LF, "b", CR LF splits into "a" CR,
    // "b" CR and nothing, and ends as "a" and "b".
    lines->removeLast();
    for (QByteArray& line : *lines)
        line.chop(1);
    return true;
}

std::u16string fromCp1252(const QByteArray& bytes)
{
    // ICU calls return at once when the status they are given is already a failure. A converter
    // that did not open is therefore caught by the single check after the conversion.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> cp1252(ucnv_open("windows-1252", &status),
                                                              &ucnv_close);
    // Each byte of this code page becomes one UTF-16 unit, so twice the size leaves ample room,
    // and the extra unit leaves space for the terminator even when the input is empty. The string
    // is cut to the real length afterwards.
    std::u16string out(bytes.size() * 2 + 1, u'\0');
    const int32_t length = ucnv_toUChars(cp1252.get(), out.data(), int32_t(out.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return {};
    out.resize(length);
    return out;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and each _data slot just before its test,
// so the order here matters for the first one.
class AssetsTest : public QObject {
    Q_OBJECT

private slots:
    // First: any other test may load an image plugin into this process.
    void picturesLoadWithoutImagePlugins();
    void bitmapIsStoredAndLoadsAtItsSize_data();
    void bitmapIsStoredAndLoadsAtItsSize();
    void glyphHasNormalThenGreyedFrame_data();
    void glyphHasNormalThenGreyedFrame();
    void bannerTileWrapsWithoutSeam();
    void iconIs32By32In16Colours();
    void desktopIconAtEachSize_data();
    void desktopIconAtEachSize();
    void collectionIsInWrittenForm();
    void collectionIsInTitleOrder();
    void newCheatsSamplesAreWellFormed();
};

void AssetsTest::picturesLoadWithoutImagePlugins()
{
    const QStringList names = QDir(kResources).entryList({QStringLiteral("*.bmp")});
    // An empty or misplaced resource folder would make the loop below pass without loading
    // anything, so two known names are required first.
    QVERIFY(names.contains(QStringLiteral("background.bmp")) && names.contains(QStringLiteral("print.bmp")));
    for (const QString& name : names)
        QVERIFY2(!assetImage(name.toLatin1().constData()).isNull(), qPrintable(name));
    // Each plugin is a library the program would map for nothing at start-up.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // This shows that the list of mapped libraries was really read. Without it an empty list would
    // satisfy the next check.
    QVERIFY(mapped.contains("libQt6Gui"));
    QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded");
}

void AssetsTest::bitmapIsStoredAndLoadsAtItsSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitsPerPixel");

    QTest::newRow("background") << "background.bmp" << 512 << 512 << 8;
    QTest::newRow("banner") << "banner.bmp" << 198 << 36 << 8;
    for (const char* glyph : {"print.bmp", "copy.bmp", "update.bmp", "open.bmp", "merge.bmp",
                              "edit.bmp", "cancel.bmp", "ok.bmp"})
        QTest::newRow(glyph) << glyph << 32 << 16 << 4;
    QTest::newRow("exit") << "exit.bmp" << 65 << 30 << 24;
}

void AssetsTest::bitmapIsStoredAndLoadsAtItsSize()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bitsPerPixel);

    const QImage image = assetImage(name.toLatin1().constData());
    QVERIFY2(!image.isNull(), qPrintable(kResources + name));
    QCOMPARE(image.size(), QSize(width, height));

    // Windows bitmap: file header, 40-byte info header, full palette, rows.
    const QByteArray file = readAll(kImages + name);
    // The two headers take 14 + 40 = 54 bytes. Checking this first keeps the fixed offsets read
    // below inside the file.
    QVERIFY(file.size() > 54);
    QCOMPARE(file.left(2), QByteArray("BM"));
    QCOMPARE(u32(file, 2), quint32(file.size()));
    QCOMPARE(u32(file, 14), 40u);
    QCOMPARE(s32(file, 18), width);
    // The height is read as signed because a bitmap stored top row first has a negative one; a
    // positive value means that the bottom row comes first.
    QCOMPARE(s32(file, 22), height);
    QCOMPARE(u16(file, 26), 1);
    QCOMPARE(int(u16(file, 28)), bitsPerPixel);
    QCOMPARE(u32(file, 30), 0u); // BI_RGB: uncompressed
    // A colour count of 0 in the header stands for the full palette, which is 256 entries at 8
    // bits and 16 at 4 bits. At 24 bits there is no palette and the count is taken as 0.
    const quint32 colours = bitsPerPixel <= 8 ? (u32(file, 46) ? u32(file, 46) : 1u << bitsPerPixel) : 0;
    QCOMPARE(colours, bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0u);
    // Rows are padded to a multiple of four bytes. The 65 pixels of exit.bmp take 195 bytes, and
    // (1560 + 31) / 32 * 4 gives 196.
    const quint32 stride = ((width * bitsPerPixel + 31) / 32) * 4;
    // The pixels must follow the palette directly, at four bytes an entry: byte 1078 for 8 bits,
    // 118 for 4 bits and 54 for 24 bits.
    QCOMPARE(u32(file, 10), 54 + 4 * colours);
    QCOMPARE(quint32(file.size()), 54 + 4 * colours + stride * height);
}

void AssetsTest::glyphHasNormalThenGreyedFrame_data()
{
    QTest::addColumn<QString>("name");
    for (const char* glyph : {"print.bmp", "copy.bmp", "update.bmp", "open.bmp", "merge.bmp",
                              "edit.bmp", "cancel.bmp", "ok.bmp"})
        QTest::newRow(glyph) << glyph;
}

void AssetsTest::glyphHasNormalThenGreyedFrame()
{
    QFETCH(QString, name);
    const QImage glyph = QImage(kResources + name).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(glyph.size(), QSize(32, 16));

    // The bottom-left pixel is the background both frames share.
    const QRgb background = glyph.pixel(0, 15);
    bool normalHasColour = false;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb normal = glyph.pixel(x, y);
            const QRgb greyed = glyph.pixel(16 + x, y);
            // A pixel is background in both frames or in neither, so the picture keeps its shape
            // when it turns grey. At the bottom-left pixel this also forces the second frame to
            // have the same background as the first.
            QVERIFY2((normal == background) == (greyed == background),
                     qPrintable(QStringLiteral("the frames' outlines differ at %1,%2").arg(x).arg(y)));
            // The background pixels of the second frame are tested too, so the shared background
            // must itself be a grey.
            QVERIFY2(qRed(greyed) == qGreen(greyed) && qGreen(greyed) == qBlue(greyed),
                     qPrintable(QStringLiteral("greyed frame has colour at %1,%2").arg(16 + x).arg(y)));
            // One coloured pixel is enough, so the result is gathered over the whole frame and
            // checked after the loops.
            normalHasColour |= qRed(normal) != qGreen(normal) || qGreen(normal) != qBlue(normal);
        }
    }
    QVERIFY2(normalHasColour, "the normal frame is grey too");
}

void AssetsTest::bannerTileWrapsWithoutSeam()
{
    // Repeated side by side, the jump from the last column to the first must
    // be no harsher than any step inside the tile.
    const QImage tile = QImage(kResources + "banner.bmp").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(tile.size(), QSize(198, 36));
    // The harshness of a step between two columns is the largest difference in any one colour
    // channel on any row.
    auto step = [&tile](int a, int b) {
        int worst = 0;
        for (int y = 0; y < tile.height(); ++y) {
            const QRgb p = tile.pixel(a, y), q = tile.pixel(b, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
        return worst;
    };
    int inside = 0;
    // The tile's own 197 neighbouring pairs set the limit, so no fixed threshold has to be kept in
    // step with the picture.
    for (int x = 0; x + 1 < tile.width(); ++x)
        inside = std::max(inside, step(x, x + 1));
    QVERIFY2(step(tile.width() - 1, 0) <= inside,
             qPrintable(QStringLiteral("seam %1, inside %2").arg(step(tile.width() - 1, 0)).arg(inside)));
}

void AssetsTest::iconIs32By32In16Colours()
{
    const QByteArray file = readAll(kImages + "zindra.ico");
    // The icon file's header takes 6 bytes and its first directory entry 16, and an image header
    // of 40 bytes must still fit after them.
    QVERIFY(file.size() > 22 + 40);
    QCOMPARE(u16(file, 0), 0);      // reserved
    QCOMPARE(u16(file, 2), 1);      // an icon, not a cursor
    QVERIFY(u16(file, 4) >= 1);     // images
    QCOMPARE(quint8(file[6]), 32);  // width
    QCOMPARE(quint8(file[7]), 32);  // height
    QCOMPARE(quint8(file[8]), 16);  // colours
    // The last field of the first entry, 12 bytes into it, says where the image begins. It comes
    // from the file, so it is checked against the size before anything is read there.
    const quint32 offset = u32(file, 18);
    QVERIFY(offset + 40 <= quint32(file.size()));
    QCOMPARE(s32(file, offset + 4), 32);
    QCOMPARE(s32(file, offset + 8), 64); // colour rows, then the mask's
    QCOMPARE(u16(file, offset + 14), 4);
    QCOMPARE(u32(file, offset + 16), 0u);

    const QImage icon(kResources + "zindra.ico");
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(qAlpha(icon.pixel(16, 16)), 255);
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0); // rounded corner
}

void AssetsTest::desktopIconAtEachSize_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QStringLiteral("%1x%1").arg(size))) << size;
}

// The icons the desktop shows for the menu entry, one PNG per size in the
// folders they are installed to.
void AssetsTest::desktopIconAtEachSize()
{
    QFETCH(int, size);
    const QString path = QStringLiteral(ZINDRA_ASSETS "/icons/hicolor/%1x%1/apps/zindra.png").arg(size);
    // QImage recognises a format by its content, so another kind of picture under this name would
    // still load. The eight signature bytes rule that out.
    QCOMPARE(readAll(path).left(8), QByteArray("\x89PNG\r\n\x1a\n"));
    const QImage icon(path);
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // The rounded corner shows through; scaling down leaves a trace at most.
    QVERIFY2(qAlpha(icon.pixel(0, 0)) < 8, qPrintable(QString::number(qAlpha(icon.pixel(0, 0)))));
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
}

void AssetsTest::collectionIsInWrittenForm()
{
    const QByteArray text = readAll(ZINDRA_ASSETS "/cheats.dat");
    QVERIFY(text.startsWith("-!-\r\n"));
    QList<QByteArray> lines;
    QString fault;
    QVERIFY2(crlfLines(text, &lines, &fault), qPrintable(fault));

    // Only bare markers hold "-!-", each followed by a title; no body line
    // would read back as a marker.
    int games = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The search is for the marker anywhere in the line, so that a line with text around it is
        // found and then refused by the exact comparison below.
        if (!lines[i].contains("-!-"))
            continue;
        QVERIFY2(lines[i] == "-!-", qPrintable(QStringLiteral("line %1: %2").arg(i + 1).arg(QString::fromLatin1(lines[i]))));
        // A marker on the last line fails as well, since no title can follow it; testing the index
        // first keeps the access in range.
        QVERIFY2(i + 1 < lines.size() && !lines[i + 1].contains("-!-"),
                 qPrintable(QStringLiteral("line %1: marker without a title").arg(i + 1)));
        ++games;
    }
    QVERIFY2(games >= 35 && games <= 50, qPrintable(QString::number(games)));
}

void AssetsTest::collectionIsInTitleOrder()
{
    const QByteArray text = readAll(ZINDRA_ASSETS "/cheats.dat");
    QList<QByteArray> lines;
    QString fault;
    QVERIFY2(crlfLines(text, &lines, &fault), qPrintable(fault));

    UErrorCode status = U_ZERO_ERROR;
    // The collator is closed by its owner on every way out, including the early return that a
    // failed QVERIFY makes.
    std::unique_ptr<UCollator, decltype(&ucol_close)> root(ucol_open("", &status), &ucol_close);
    QVERIFY(U_SUCCESS(status));

    std::u16string previous;
    QByteArray previousBytes;
    int titles = 0;
    // Stopping one line early means that a marker always has a line after it to read as its title.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != "-!-")
            continue;
        // The file holds Windows-1252 bytes while the collator compares UTF-16, so each title is
        // decoded first. A failed conversion gives an empty string, which the next check catches.
        const std::u16string title = fromCp1252(lines[i + 1]);
        QVERIFY(!title.empty());
        // The first title has nothing before it to compare with. From the second on, each is
        // compared with its neighbour, which is enough to prove the whole list ordered.
        if (titles++ > 0) {
            const UCollationResult order = ucol_strcoll(root.get(), previous.data(), int32_t(previous.size()),
                                                        title.data(), int32_t(title.size()));
            // Titles that collate as equal may stand side by side; a step backwards is what fails.
            QVERIFY2(order != UCOL_GREATER,
                     qPrintable(QStringLiteral("\"%1\" before \"%2\"")
                                    .arg(QString::fromStdU16String(previous), QString::fromStdU16String(title))));
        }
        previous = title;
    }
    QVERIFY(titles > 1);
}

void AssetsTest::newCheatsSamplesAreWellFormed()
{
    const QByteArray plain = readAll(ZINDRA_ASSETS "/samples/nuovi-cheats.txt");
    QList<QByteArray> lines;
    QString fault;
    QVERIFY2(crlfLines(plain, &lines, &fault), qPrintable(fault));
    const qsizetype plainMarkers = lines.count("-!-");
    QVERIFY(plainMarkers > 0);

    // The rich-text twin: 7-bit, balanced groups closing only at the end, and
    // the same marker paragraphs.
    const QByteArray rich = readAll(ZINDRA_ASSETS "/samples/nuovi-cheats.rtf");
    QVERIFY(rich.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    int depth = 0;
    for (qsizetype i = 0; i < rich.size(); ++i) {
        const char c = rich[i];
        QVERIFY2(quint8(c) < 0x80, qPrintable(QStringLiteral("8-bit byte at %1").arg(i)));
        if (c == '\\') {
            // The character after a backslash is skipped, so an escaped brace is not counted as a
            // group. For a control word this passes over its first letter, which has no effect on
            // the depth.
            ++i; // an escaped brace or backslash is text
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
            // The outermost group may close just once, with nothing but white space after it. A
            // closing brace that brings the depth to 0 earlier would end the document before its
            // remaining text.
            QVERIFY2(depth > 0 || rich.mid(i + 1).trimmed().isEmpty(),
                     qPrintable(QStringLiteral("group closed early at byte %1").arg(i)));
        }
    }
    // The loop catches a group closed too soon; this catches one that is never closed.
    QCOMPARE(depth, 0);
    // A marker counts when it follows a space and its paragraph ends straight after it, so one
    // with more text behind it would make the two files' counts differ.
    QCOMPARE(rich.count(" -!-\\par"), plainMarkers);
}

QTEST_MAIN(AssetsTest)
#include "tst_program_assets.moc"
