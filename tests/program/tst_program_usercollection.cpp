// The real program, installed for everyone: in a folder that refuses writes,
// it reads the program's collection until the user has one of their own, and
// the update window's Ok saves to the user's file; in a folder it can write,
// everything stays there, whatever the user's data folder holds.
//
// The folder refuses writes even to root, who runs these tests: the program
// runs in a mount namespace of its own in which a read-only bind mount covers
// its folder. That needs no other user (whose rights on the temporary
// folders, the X server and the home folder would all have to be arranged)
// and leaves the folder writable for the test itself, outside.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/CheatsFolder.h"
#include "support/Files.h"
#include "support/ProgramOnX.h"
#include "support/RunningProgram.h"
#include "support/TestUser.h"
#include "support/XvfbSession.h"

namespace {

const QString kReadOnlyRun = QStringLiteral("mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\"");

// The command that runs program (and its arguments) with folder read-only
// for it alone.
QStringList withReadOnlyFolder(const QString& folder, const QStringList& program)
{
    return QStringList{"--mount", "--", "sh", "-c", kReadOnlyRun, "sh", folder} + program;
}

// Whether this machine lets the tests make such a folder.
bool readOnlyFoldersWork()
{
    QTemporaryDir folder;
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                withReadOnlyFolder(folder.path(), {"touch", folder.filePath(QStringLiteral("probe"))}));
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() != 0
        && !QFileInfo::exists(folder.filePath(QStringLiteral("probe")));
}

QByteArray twoGames()
{
    return crlfLines({"-!-", "Mia prima", "-!-", "Mia seconda"});
}

} // namespace

class TestUserCollection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readOnlyProgramFolderGivesTheUserACollectionOfTheirOwn();
    void writableProgramFolderKeepsEverythingThere();

private:
    XvfbSession x_;
};

void TestUserCollection::initTestCase()
{
    if (!XvfbSession::available())
        QSKIP("Xvfb or xdotool is not installed");
    if (!readOnlyFoldersWork())
        QSKIP("no read-only folder can be made here (unshare --mount and mount --bind need CAP_SYS_ADMIN)");
    QVERIFY(x_.start());
}

void TestUserCollection::readOnlyProgramFolderGivesTheUserACollectionOfTheirOwn()
{
    CheatsFolder folder;
    const QString program = programCopyIn(folder.path());
    QVERIFY(!program.isEmpty());
    QVERIFY(folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));
    const QByteArray programCollection = fileBytes(folder.databasePath());
    TestUser user;
    QVERIFY(user.isValid());

    {
        RunningProgram run;
        run.process.setProcessEnvironment(user.environment(x_.environment()));
        run.process.start(QStringLiteral("unshare"), withReadOnlyFolder(folder.path(), {program}));
        const std::optional<QString> main = windowNamed(x_, QStringLiteral("^Zindra \\(6 Gabole trovate\\)$"));
        QVERIFY2(main, "the main window did not show the program's collection");
        QVERIFY(saveFromTheUpdateWindow(x_, *main));

        // Saved in the user's folder, made for it; the lock gone with the window.
        const QByteArray saved = fileBytes(user.collectionPath());
        QCOMPARE(saved.count("-!-\r\n"), 6);
        QTRY_COMPARE(folderEntries(QFileInfo(user.collectionPath()).path()), QStringList{"cheats.dat"});
        QCOMPARE(fileBytes(folder.databasePath()), programCollection);
        QCOMPARE(folderEntries(folder.path()), (QStringList{"cheats.dat", "zindra"}));
        // The list, rebuilt from the user's file, still counts them all.
        QVERIFY(windowNamed(x_, QStringLiteral("^Zindra \\(6 Gabole trovate\\)$")));

        QVERIFY(pressExitButton(x_, *main));
        QVERIFY(run.process.waitForFinished(20000));
        QCOMPARE(run.process.exitCode(), 0);
    }

    // From then on the user's own collection is the one shown.
    QVERIFY(writeBytes(user.collectionPath(), twoGames()));
    RunningProgram again;
    again.process.setProcessEnvironment(user.environment(x_.environment()));
    again.process.start(QStringLiteral("unshare"), withReadOnlyFolder(folder.path(), {program}));
    QVERIFY2(windowNamed(x_, QStringLiteral("^Zindra \\(2 Gabole trovate\\)$")),
             "the second start did not show the user's collection");
}

void TestUserCollection::writableProgramFolderKeepsEverythingThere()
{
    CheatsFolder folder;
    const QString program = programCopyIn(folder.path());
    QVERIFY(!program.isEmpty());
    QVERIFY(folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));
    const QByteArray programCollection = fileBytes(folder.databasePath());
    TestUser user;
    QVERIFY(QDir().mkpath(QFileInfo(user.collectionPath()).path()));
    QVERIFY(writeBytes(user.collectionPath(), twoGames()));

    RunningProgram run;
    run.process.setProcessEnvironment(user.environment(x_.environment()));
    run.process.start(program, {});
    const std::optional<QString> main = windowNamed(x_, QStringLiteral("^Zindra \\(6 Gabole trovate\\)$"));
    QVERIFY2(main, "the main window did not show the program's collection");
    QVERIFY(saveFromTheUpdateWindow(x_, *main));

    // Saved in place, the replaced collection kept beside it.
    QTRY_COMPARE(folderEntries(folder.path()), (QStringList{"cheats.dat", "cheats.dat.1", "zindra"}));
    QCOMPARE(fileBytes(folder.path() + "/cheats.dat.1"), programCollection);
    QCOMPARE(fileBytes(user.collectionPath()), twoGames());
    QCOMPARE(folderEntries(QFileInfo(user.collectionPath()).path()), QStringList{"cheats.dat"});
}

QTEST_MAIN(TestUserCollection)
#include "tst_program_usercollection.moc"
