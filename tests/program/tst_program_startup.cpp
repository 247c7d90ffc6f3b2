// The built program, run from a temporary folder on a private X server:
// without a readable cheats.dat it reports the failure and ends with 1; with
// one it shows the counted caption and ends with 0 when the exit button is
// pressed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/resource.h>

#include "support/CheatsFolder.h"
#include "support/ProgramOnX.h"
#include "support/RunningProgram.h"
#include "support/Isolated.h"
#include "support/NonRegularFiles.h"
#include "support/XvfbSession.h"

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void unreadableDatabaseEndsWithTheApplicationError_data();
    void unreadableDatabaseEndsWithTheApplicationError();
    void startsAndEndsWithTheExitButton();

private:
    XvfbSession x_;
};

void TestStartup::initTestCase()
{
    if (!XvfbSession::available())
        QSKIP("Xvfb or xdotool is not installed");
    QVERIFY(x_.start());
}

void TestStartup::unreadableDatabaseEndsWithTheApplicationError_data()
{
    QTest::addColumn<QString>("database"); // what stands at cheats.dat's place
    QTest::newRow("no file") << "";
    // Neither waiting for a writer nor reading without end: reported at once.
    for (const QString& kind : nonRegularFileKinds())
        QTest::addRow("%s", qPrintable(kind)) << kind;
}

void TestStartup::unreadableDatabaseEndsWithTheApplicationError()
{
    QFETCH(QString, database);
    CheatsFolder folder;
    const QString program = programCopyIn(folder.path());
    QVERIFY(!program.isEmpty());
    if (!database.isEmpty())
        QVERIFY(makeNonRegularFile(folder.databasePath(), database));

    RunningProgram run;
    run.process.setProcessEnvironment(x_.environment());
    // A program that reads a device without end is stopped by a cap, not by the machine.
    if (!kSanitized) {
        run.process.setChildProcessModifier([] {
            const rlimit cap{rlim_t(2) << 30, rlim_t(2) << 30};
            setrlimit(RLIMIT_AS, &cap);
        });
    }
    run.process.start(program, {});
    QVERIFY(run.process.waitForStarted());

    const std::optional<QString> box =
        x_.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Application Error$"});
    QVERIFY2(box && !box->isEmpty(), "no Application Error box appeared");
    const QString id = box->split('\n').first();
    // The main window never appears.
    QCOMPARE(x_.xdotool({"search", "--onlyvisible", "--name", "^Zindra"}), std::nullopt);
    QVERIFY(x_.xdotool({"windowfocus", "--sync", id}));
    QVERIFY(x_.xdotool({"key", "--clearmodifiers", "Return"}));

    QVERIFY(run.process.waitForFinished(20000));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 1);
    const QString report = QString::fromLocal8Bit(run.process.readAllStandardError());
    const QString path = QDir(QFileInfo(program).canonicalPath()).filePath(QStringLiteral("cheats.dat"));
    const QRegularExpression expected(
        QStringLiteral("Exception FileOpenError in module zindra at [0-9A-F]+\\.\n")
        + QRegularExpression::escape(QStringLiteral("Cannot open file ") + path + QLatin1Char('.')));
    QVERIFY2(expected.match(report).hasMatch(), qPrintable(report));
}

void TestStartup::startsAndEndsWithTheExitButton()
{
    CheatsFolder folder;
    const QString program = programCopyIn(folder.path());
    QVERIFY(!program.isEmpty());
    QVERIFY(folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));

    RunningProgram run;
    run.process.setProcessEnvironment(x_.environment());
    run.process.start(program, {});
    QVERIFY(run.process.waitForStarted());

    // The caption is exactly the counted one: nothing appended to it.
    const std::optional<QString> main =
        x_.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Zindra \\(6 Gabole trovate\\)$"});
    QVERIFY2(main && !main->isEmpty(), "the main window did not appear");
    const QString id = main->split('\n').first();
    QCOMPARE(run.process.state(), QProcess::Running);

    // The exit button sits 4 pixels from the strip's right end, 78 x 33 at top 3.
    const std::optional<QString> shape = x_.xdotool({"getwindowgeometry", "--shell", id});
    QVERIFY(shape);
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(*shape);
    QVERIFY(width.hasMatch());
    const int buttonCentre = width.captured(1).toInt() - 4 - 39;
    QVERIFY(x_.xdotool({"mousemove", "--window", id, QString::number(buttonCentre), "20", "click", "1"}));

    QVERIFY(run.process.waitForFinished(20000));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
}

QTEST_MAIN(TestStartup)
#include "tst_program_startup.moc"
