// Zindra as a user gets it: installed with `cmake --install` under a prefix,
// and packaged as a .deb, unpacked into a scratch root and started from the
// command of its menu entry.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include "support/ExternalTool.h"
#include "support/Files.h"
#include "support/RunningProgram.h"
#include "support/XvfbSession.h"

namespace {

const QString kBuild = QStringLiteral(ZINDRA_BUILD_DIR);
const QString kAssets = QStringLiteral(ZINDRA_ASSETS);
// The AppStream component's id, which names the menu entry and the metadata.
const QString kComponent = QStringLiteral("org.zindra.Zindra");
const QString kDesktopEntry = QStringLiteral("share/applications/") + kComponent + QStringLiteral(".desktop");
const QString kMetainfo = QStringLiteral("share/metainfo/") + kComponent + QStringLiteral(".metainfo.xml");

// Every file and link under root, as paths relative to it, sorted.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// What a symbolic link holds, as written.
QString linkText(const QString& path)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QString::fromLocal8Bit(text, length);
}

// The number of games in a collection as the program saves it: one marker
// line for each.
int gamesIn(const QByteArray& collection)
{
    return int(collection.split('\n').count("-!-\r"));
}

// The program line of a desktop entry.
QString execLine(const QString& desktopFile)
{
    QSettings entry(desktopFile, QSettings::IniFormat);
    return entry.value(QStringLiteral("Desktop Entry/Exec")).toString();
}

// The same without its field codes, as a launcher runs it with no file.
QString commandOf(const QString& execLine)
{
    return QString(execLine).remove(QRegularExpression(QStringLiteral(" ?%[fFuUick]")));
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void packageHoldsWhatInstallInstalls();
    void packageDependsOnTheLibrariesTheProgramLinks();
    void lintianFindsNoFault();
    void desktopEntryIsValid();
    void metainfoIsValid();
    void startsFromTheMenuEntrysCommand();

private:
    QTemporaryDir scratch_;
    QString prefix_; // what `cmake --install --prefix` made
    QString deb_;
    QString unpacked_; // the package's files, unpacked
};

void TestPackage::initTestCase()
{
    QVERIFY(scratch_.isValid());
    prefix_ = scratch_.filePath(QStringLiteral("prefix"));
    const ToolResult install = runTool(QStringLiteral("cmake"), {"--install", kBuild, "--prefix", prefix_});
    QVERIFY2(install.succeeded(), qPrintable(install.report()));

    const QString out = scratch_.filePath(QStringLiteral("package"));
    const ToolResult cpack = runTool(QStringLiteral("cpack"),
                                     {"-G", "DEB", "--config", kBuild + "/CPackConfig.cmake", "-B", out});
    QVERIFY2(cpack.succeeded(), qPrintable(cpack.report()));
    const QStringList debs = QDir(out).entryList({QStringLiteral("zindra_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    deb_ = QDir(out).filePath(debs.first());

    unpacked_ = scratch_.filePath(QStringLiteral("root"));
    const ToolResult extract = runTool(QStringLiteral("dpkg-deb"), {"-x", deb_, unpacked_});
    QVERIFY2(extract.succeeded(), qPrintable(extract.report()));
}

void TestPackage::layout_data()
{
    QTest::addColumn<QString>("root");
    QTest::newRow("cmake --install") << QStringLiteral("prefix");
    QTest::newRow("package") << QStringLiteral("root/usr");
}

void TestPackage::layout()
{
    QFETCH(QString, root);
    const QDir dir(scratch_.filePath(root));

    // The program and its collection in a folder of their own.
    const QFileInfo program(dir.filePath(QStringLiteral("lib/zindra/zindra")));
    QVERIFY(program.isFile() && !program.isSymLink() && program.isExecutable());
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("lib/zindra/cheats.dat"))), fileBytes(kAssets + "/cheats.dat"));

    // The command links there by a relative path, so that the program, which
    // resolves the link, finds the collection wherever the tree lies.
    const QFileInfo command(dir.filePath(QStringLiteral("bin/zindra")));
    QVERIFY(command.isSymLink());
    const QString target = linkText(command.filePath());
    QVERIFY2(QDir::isRelativePath(target), qPrintable(target));
    QCOMPARE(command.canonicalFilePath(), program.canonicalFilePath());

    QCOMPARE(fileBytes(dir.filePath(kDesktopEntry)), fileBytes(kAssets + "/" + kComponent + ".desktop"));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(dir.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/zindra.png").arg(size)));
        QVERIFY2(icon.size() == QSize(size, size), qPrintable(QString::number(size)));
    }
    QVERIFY(QFileInfo(dir.filePath(kMetainfo)).isFile());
    // Compressed as Debian wants manual pages and changelogs.
    for (const QString& gz : {QStringLiteral("share/man/man1/zindra.1.gz"), QStringLiteral("share/doc/zindra/changelog.gz")})
        QVERIFY2(fileBytes(dir.filePath(gz)).startsWith("\x1f\x8b"), qPrintable(gz));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("share/doc/zindra/copyright"))).isFile());
}

// The package is the install under /usr: the same files, nothing elsewhere.
void TestPackage::packageHoldsWhatInstallInstalls()
{
    QStringList expected;
    for (const QString& file : filesUnder(prefix_))
        expected << QStringLiteral("usr/") + file;
    QCOMPARE(filesUnder(unpacked_), expected);
}

void TestPackage::packageDependsOnTheLibrariesTheProgramLinks()
{
    const ToolResult fields = runTool(QStringLiteral("dpkg-deb"), {"-f", deb_, "Package", "Depends"});
    QVERIFY2(fields.succeeded(), qPrintable(fields.report()));
    QVERIFY2(fields.out.startsWith(QStringLiteral("Package: zindra\n")), qPrintable(fields.out));
    for (const char* library : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                                "libqt6printsupport6", "libicu"})
        QVERIFY2(fields.out.contains(QRegularExpression(QStringLiteral("[:,] ") + QRegularExpression::escape(library))),
                 qPrintable(library + QStringLiteral(" missing in ") + fields.out));
}

void TestPackage::lintianFindsNoFault()
{
    const ToolResult lintian = runTool(QStringLiteral("lintian"), {"--fail-on", "error,warning", deb_});
    QVERIFY2(lintian.succeeded(), qPrintable(lintian.report()));
}

void TestPackage::desktopEntryIsValid()
{
    const QString entry = QDir(prefix_).filePath(kDesktopEntry);
    const ToolResult check = runTool(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(check.succeeded(), qPrintable(check.report()));
    QVERIFY2(!check.out.contains(QStringLiteral("error:")) && !check.out.contains(QStringLiteral("warning:")),
             qPrintable(check.out));
    // A file it is given goes to the program.
    QCOMPARE(execLine(entry), QStringLiteral("zindra %f"));
}

// With no option that turns a complaint down.
void TestPackage::metainfoIsValid()
{
    const QString metainfo = QDir(prefix_).filePath(kMetainfo);
    const ToolResult check = runTool(QStringLiteral("appstreamcli"), {"validate", "--no-net", metainfo});
    QVERIFY2(check.succeeded(), qPrintable(check.report()));
    const QString text = QString::fromUtf8(fileBytes(metainfo));
    QVERIFY(text.contains(QStringLiteral("<id>") + kComponent + QStringLiteral("</id>")));
    QVERIFY(text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + kComponent
                          + QStringLiteral(".desktop</launchable>")));
}

void TestPackage::startsFromTheMenuEntrysCommand()
{
    if (!XvfbSession::available())
        QSKIP("Xvfb or xdotool is not installed");
    XvfbSession x;
    QVERIFY(x.start());

    const QString root = QDir(unpacked_).filePath(QStringLiteral("usr"));
    const QString command = commandOf(execLine(QDir(root).filePath(kDesktopEntry)));
    QCOMPARE(command, QStringLiteral("zindra"));
    QProcessEnvironment env = x.environment();
    env.insert(QStringLiteral("PATH"), QDir(root).filePath(QStringLiteral("bin")) + ':' + env.value(QStringLiteral("PATH")));

    // Run as a launcher would: through the PATH, from a folder of no meaning.
    RunningProgram run;
    run.process.setProcessEnvironment(env);
    run.process.setWorkingDirectory(QDir::tempPath());
    run.process.start(QStringLiteral("/bin/sh"), {"-c", "exec " + command});
    QVERIFY(run.process.waitForStarted());

    const int games = gamesIn(fileBytes(QDir(root).filePath(QStringLiteral("lib/zindra/cheats.dat"))));
    QVERIFY(games > 0);
    const QString caption = QStringLiteral("^Zindra \\(%1 Gabole trovate\\)$").arg(games);
    const std::optional<QString> window = x.xdotool({"search", "--sync", "--onlyvisible", "--name", caption});
    QVERIFY2(window && !window->isEmpty(), "the main window did not appear");
    // The program that shows it is the one unpacked from the package.
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(run.process.processId())).canonicalFilePath(),
             QFileInfo(QDir(root).filePath(QStringLiteral("lib/zindra/zindra"))).canonicalFilePath());
}

QTEST_MAIN(TestPackage)
#include "tst_program_package.moc"
