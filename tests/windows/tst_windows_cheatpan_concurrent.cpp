// The update window among other updates and other programs: one update
// window at a time holds a collection, in this process or another; and Ok
// replaces only the collection that the window read, keeping it as a backup.
#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "collection/Collection.h"
#include "collection/EntryListModel.h"
#include "database/CollectionLock.h"
#include "database/Errors.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "windows/cheatpan.h"
#include "windows/cheats.h"
#include "support/CheatsFolder.h"
#include "support/ChildProcess.h"
#include "support/Entries.h"
#include "support/Files.h"
#include "support/LockHolder.h"
#include "support/MessageBoxCatcher.h"
#include "support/ModalWindows.h"

using zindra::CollectionLock;

namespace {

const QString kGames = QStringLiteral(ZINDRA_FIXTURES "/update/games.dat");

QString busyMessage(const QString& path)
{
    return "La raccolta " + QFileInfo(path).absoluteFilePath()
           + " è in aggiornamento altrove: un'altra finestra di aggiornamento, forse di un'altra copia di Zindra, la "
             "tiene aperta. Chiudere quella finestra prima di aprirne un'altra.";
}

QString changedMessage(const QString& path)
{
    return "Impossibile salvare: la raccolta " + QFileInfo(path).absoluteFilePath()
           + " è stata cambiata altrove (modificata, sostituita o cancellata) da quando questa finestra di "
             "aggiornamento l'ha letta, e salvare cancellerebbe quei cambiamenti. Non è stato scritto nulla: premere "
             "Cancel e riaprire l'aggiornamento per ripartire dalla raccolta com'è ora.";
}

// The lock as another program finds it now.
CollectionLock::State stateForAnotherProgram(const QString& path)
{
    return CollectionLock::State(inChild([&] { return int(CollectionLock(path).state()); }).code);
}

int updateWindowsUp()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += qobject_cast<TCheatUpdate*>(window) && window->isVisible() ? 1 : 0;
    return count;
}

// The main window on the folder, shown, with Aggiorna revealed.
bool openMainWindow(TCheatsForm& form)
{
    form.InitCheats();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    form.SpeedButton2MouseDown(Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier);
    return form.Aggiorna->isVisible();
}

// The entry at row takes these lines, as an edit committed in the window does.
void edit(TCheatUpdate& window, int row, const char* title)
{
    window.collection()->commit(row, zindra::LineList{title, "vite infinite"});
}

} // namespace

class TestUpdateConcurrent : public QObject {
    Q_OBJECT
private slots:
    void aggiornaWhileAnotherUpdateHoldsIt_data();
    void aggiornaWhileAnotherUpdateHoldsIt();
    void anOpenWindowHoldsTheCollection();
    void okAfterTheFileChanged_data();
    void okAfterTheFileChanged();
    void everyOkKeepsTheCollectionBefore();
};

void TestUpdateConcurrent::aggiornaWhileAnotherUpdateHoldsIt_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("opens");
    QTest::newRow("an update window of this program") << "window" << false;
    QTest::newRow("another program") << "program" << false;
    QTest::newRow("another program, killed since") << "killed" << true;
}

// A second "Aggiorna" on a held collection says so in Italian, through the
// usual error report, and opens no window; the main window stays as it was.
// The lock of a program that died holds nothing.
void TestUpdateConcurrent::aggiornaWhileAnotherUpdateHoldsIt()
{
    QFETCH(QString, holder);
    QFETCH(bool, opens);
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatsForm form(folder.path());
    QVERIFY(openMainWindow(form));
    const QString caption = form.windowTitle();

    std::optional<TCheatUpdate> window;
    std::optional<LockHolder> program;
    if (holder == "window") {
        window.emplace(folder.path(), nullptr);
    } else {
        program.emplace(folder.databasePath());
        QVERIFY(program->held());
        if (holder == "killed")
            program->kill();
    }

    MessageBoxCatcher box;
    box.arm();
    bool opened = false;
    if (opens)
        whenUpdateWindowOpens([&](TCheatUpdate* update) {
            opened = true;
            update->SpeedButton2->click();
        });
    form.Aggiorna->click();
    QCOMPARE(opened, opens);
    QCOMPARE(box.seen, opens ? 0 : 1);
    if (!opens) {
        QCOMPARE(box.title, QStringLiteral("Zindra"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, busyMessage(folder.databasePath()));
    }
    QCOMPARE(updateWindowsUp(), 0);
    QCOMPARE(form.windowTitle(), caption);
}

// From its opening to its end, an update window keeps every other update out:
// a second window of this program and the update of another program.
void TestUpdateConcurrent::anOpenWindowHoldsTheCollection()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    QCOMPARE(stateForAnotherProgram(folder.databasePath()), CollectionLock::State::Held);
    {
        TCheatUpdate window(folder.path(), nullptr);
        QCOMPARE(stateForAnotherProgram(folder.databasePath()), CollectionLock::State::HeldElsewhere);
        try {
            TCheatUpdate second(folder.path(), nullptr);
            QFAIL("a second update window opened");
        } catch (const zindra::CollectionBusyError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), busyMessage(folder.databasePath()));
        }
        window.SpeedButton2->click();
        QCOMPARE(window.result(), kModalCancel);
    }
    QCOMPARE(stateForAnotherProgram(folder.databasePath()), CollectionLock::State::Held);
    QCOMPARE(folderEntries(folder.path()), QStringList{"cheats.dat"});
}

void TestUpdateConcurrent::okAfterTheFileChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("saved");
    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("replaced by another program's save") << "replaced" << false;
    QTest::newRow("rewritten in place, same size and time") << "rewritten" << false;
    QTest::newRow("touched") << "touched" << false;
    QTest::newRow("removed") << "removed" << false;
}

// The file changes between the window's reading and Ok. Ok then refuses with
// the Italian message through the usual error report: the window stays open
// with its edits, the file as the change left it, no backup made. Cancel and
// a new window read the file as it is now.
void TestUpdateConcurrent::okAfterTheFileChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, saved);
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    const QString path = folder.databasePath();
    const QByteArray original = fileBytes(path);

    auto window = std::make_unique<TCheatUpdate>(folder.path(), nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    edit(*window, 0, "Modificato qui");
    const QStringList edited = titles(*window->ElencoNuoviCheats->entries());

    struct stat before {};
    QVERIFY(stat(QFile::encodeName(path).constData(), &before) == 0);
    const QByteArray elsewhere = crlfLines({"-!-", "Aggiunto altrove"});
    if (change == "replaced") {
        QVERIFY(writeBytes(path + ".nuovo", original + elsewhere));
        QVERIFY(::rename(QFile::encodeName(path + ".nuovo").constData(), QFile::encodeName(path).constData()) == 0);
    } else if (change == "rewritten") {
        QByteArray same = original;
        same.replace("Zelda", "Zorro");
        QCOMPARE(same.size(), original.size());
        QVERIFY(writeBytes(path, same));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    } else if (change == "touched") {
        const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    } else if (change == "removed") {
        QVERIFY(QFile::remove(path));
    }
    const QByteArray now = fileBytes(path);

    MessageBoxCatcher box;
    box.arm();
    window->SpeedButton3->click();
    if (saved) {
        QCOMPARE(box.seen, 0);
        QCOMPARE(window->result(), kModalOk);
        QVERIFY(fileBytes(path).contains("Modificato qui"));
        QCOMPARE(fileBytes(path + ".1"), original);
        return;
    }
    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("Zindra"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, changedMessage(path));
    QVERIFY(window->isVisible());
    QCOMPARE(window->result(), 0);
    QCOMPARE(titles(*window->ElencoNuoviCheats->entries()), edited);
    QCOMPARE(fileBytes(path), now);
    QVERIFY(!QFileInfo::exists(path + ".1"));

    window->SpeedButton2->click();
    QCOMPARE(window->result(), kModalCancel);
    window.reset(); // released, as the main window does once Cancel closed it
    if (change == "removed")
        return;
    TCheatUpdate again(folder.path(), nullptr);
    Collection reread(folder.path());
    reread.load();
    QCOMPARE(titles(*again.ElencoNuoviCheats->entries()), titles(*reread.entries()));
    again.SpeedButton3->click();
    QCOMPARE(again.result(), kModalOk);
    QCOMPARE(fileBytes(path + ".1"), now);
}

// Four Oks through the main window's "Aggiorna", each with an edit: the
// collection on disk is the last, and .1 to .3 the three before it.
void TestUpdateConcurrent::everyOkKeepsTheCollectionBefore()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatsForm form(folder.path());
    QVERIFY(openMainWindow(form));
    QList<QByteArray> generations{fileBytes(folder.databasePath())};
    for (int round = 1; round <= 4; ++round) {
        whenUpdateWindowOpens([&](TCheatUpdate* window) {
            edit(*window, 0, qPrintable(QString("Giro %1").arg(round)));
            window->SpeedButton3->click();
        });
        form.Aggiorna->click();
        generations.prepend(fileBytes(folder.databasePath()));
        QVERIFY(generations.front().contains(qPrintable(QString("Giro %1").arg(round))));
    }
    QCOMPARE(folderEntries(folder.path()),
             (QStringList{"cheats.dat", "cheats.dat.1", "cheats.dat.2", "cheats.dat.3"}));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(fileBytes(folder.databasePath() + "." + QString::number(n)), generations[n]);
    // The main list was rebuilt after each Ok: each edit renamed the first game.
    QCOMPARE(titles(*form.ElencoCheats->entries()), (QStringList{"Giro 2", "Giro 3", "Giro 4", "Zelda"}));
    QCOMPARE(form.windowTitle(), QStringLiteral("Zindra (4 Gabole trovate)"));
}

QTEST_MAIN(TestUpdateConcurrent)
#include "tst_windows_cheatpan_concurrent.moc"
