// The real program's command line: --help and --version answer with no
// display at all, a misuse ends with the usage on standard error and status
// 2, and a FILE is the collection the program reads and saves.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "platform/CommandLine.h"
#include "support/CheatsFolder.h"
#include "support/Files.h"
#include "support/ProgramOnX.h"
#include "support/RunningProgram.h"
#include "support/TestUser.h"
#include "support/XvfbSession.h"

// Runs the built program as a child process and judges it from outside, by its exit code, output
// streams, window captions and the files it leaves. The table-driven test takes the display away
// from the child, so it needs no X server. The two window tests share one Xvfb session, which
// startX() brings up for whichever of them runs first, so each can also be run alone.
class TestProgramCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answersWithNoDisplay_data();
    void answersWithNoDisplay();
    void fileIsTheCollectionReadAndSaved();
    void missingFileEndsWithTheApplicationError();

private:
    bool startX();
    XvfbSession x_;
};

bool TestProgramCommandLine::startX()
{
    // A non-empty display name means an earlier test has already started the session, so start()
    // is skipped then.
    return !x_.display().isEmpty() || x_.start();
}

void TestProgramCommandLine::answersWithNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // A row that answers expects its text on standard output and nothing on standard error; the
    // misuse rows below expect the reverse.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usageText() << "";
    // Help wins over a file named beside it: status 0 and an empty standard error, though the test
    // creates no such file.
    QTest::newRow("-h with a file") << QStringList{"-h", "raccolta.dat"} << 0 << usageText() << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << versionText() << "";
    QTest::newRow("unknown option") << QStringList{"--colori"} << 2 << ""
                                    << "zindra: opzione sconosciuta: --colori\n" + usageText();
    QTest::newRow("two files") << QStringList{"a.dat", "b.dat"} << 2 << ""
                               << "zindra: una sola raccolta alla volta\n" + usageText();
}

void TestProgramCommandLine::answersWithNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Any window would need the X server that is not there, and abort.
    QProcessEnvironment env = TestUser().environment(QProcessEnvironment::systemEnvironment());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Pins Qt to the X11 plugin, so a platform such as offscreen inherited from the caller cannot
    // let a window open unnoticed.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    RunningProgram run;
    run.process.setProcessEnvironment(env);
    run.process.start(QStringLiteral(ZINDRA_EXECUTABLE), arguments);
    QVERIFY(run.process.waitForFinished(20000));
    // Checked before the exit code, which means nothing after a crash; an abort for want of a
    // display shows up here.
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromLocal8Bit(run.process.readAllStandardError()), err);
    QCOMPARE(QString::fromLocal8Bit(run.process.readAllStandardOutput()), out);
    QCOMPARE(run.process.exitCode(), status);
}

// Named relative to the current folder; its lock and backups beside it, the
// program's own collection untouched.
void TestProgramCommandLine::fileIsTheCollectionReadAndSaved()
{
    if (!XvfbSession::available())
        QSKIP("Xvfb or xdotool is not installed");
    QVERIFY(startX());
    CheatsFolder folder;
    const QString program = programCopyIn(folder.path());
    QVERIFY(!program.isEmpty());
    QVERIFY(folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));
    QTemporaryDir elsewhere;
    // Two marker lines make two games, the count the caption must show below. The fixture beside
    // the program holds a different number, so the caption tells which collection was read.
    const QByteArray mine = crlfLines({"-!-", "Mia prima", "-!-", "Mia seconda"});
    QVERIFY(writeBytes(elsewhere.filePath(QStringLiteral("mia.dat")), mine));

    RunningProgram run;
    run.process.setProcessEnvironment(x_.environment());
    // The bare file name can only be found from here, as the program's own folder is a different
    // one.
    run.process.setWorkingDirectory(elsewhere.path());
    run.process.start(program, {QStringLiteral("mia.dat")});
    const std::optional<QString> main = windowNamed(x_, QStringLiteral("^Zindra \\(2 Gabole trovate\\)$"));
    QVERIFY2(main, "the main window did not show the file's collection");
    QVERIFY(saveFromTheUpdateWindow(x_, *main));

    // The lock goes with the update window, once the list is rebuilt.
    QTRY_COMPARE(folderEntries(elsewhere.path()), (QStringList{"mia.dat", "mia.dat.1"}));
    // The backup must hold, byte for byte, what the file held before the save.
    QCOMPARE(fileBytes(elsewhere.filePath(QStringLiteral("mia.dat.1"))), mine);
    // The exact listing also rules out a lock or a backup left in the program's folder.
    QCOMPARE(folderEntries(folder.path()), (QStringList{"cheats.dat", "zindra"}));

    QVERIFY(pressExitButton(x_, *main));
    QVERIFY(run.process.waitForFinished(20000));
    QCOMPARE(run.process.exitCode(), 0);
}

void TestProgramCommandLine::missingFileEndsWithTheApplicationError()
{
    if (!XvfbSession::available())
        QSKIP("Xvfb or xdotool is not installed");
    QVERIFY(startX());
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));
    QTemporaryDir elsewhere;

    RunningProgram run;
    run.process.setProcessEnvironment(x_.environment());
    run.process.setWorkingDirectory(elsewhere.path());
    run.process.start(QStringLiteral(ZINDRA_EXECUTABLE), {QStringLiteral("manca.dat")});
    const std::optional<QString> box = windowNamed(x_, QStringLiteral("^Application Error$"));
    QVERIFY2(box, "no Application Error box appeared");
    // The key press below names no window and goes to the one with the focus, so the box must have
    // it first; --sync waits until it does.
    QVERIFY(x_.xdotool({"windowfocus", "--sync", *box}));
    QVERIFY(x_.xdotool({"key", "--clearmodifiers", "Return"}));

    QVERIFY(run.process.waitForFinished(20000));
    // Status 1 sets a file that cannot be opened apart from a misuse of the command line, which
    // ends with 2.
    QCOMPARE(run.process.exitCode(), 1);
    const QString report = QString::fromLocal8Bit(run.process.readAllStandardError());
    // The folder is resolved first and the name added after, since canonicalFilePath() returns an
    // empty string for a file that does not exist. Resolving matters where the temporary folder is
    // reached through a symbolic link.
    const QString path = QDir(QFileInfo(elsewhere.path()).canonicalFilePath()).filePath(QStringLiteral("manca.dat"));
    QVERIFY2(report.contains(QStringLiteral("Cannot open file ") + path + QLatin1Char('.')), qPrintable(report));
}

QTEST_MAIN(TestProgramCommandLine)
#include "tst_program_commandline.moc"
