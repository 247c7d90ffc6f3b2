// Aggiorna in the main window: a fresh update window, shown modally, each
// time; after Ok the main list is rebuilt from the new file, after Cancel or
// the close box nothing changes; the same after a start whose first build
// took the file read ahead.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "windows/SplashForm.h"
#include "windows/cheatpan.h"
#include "windows/cheats.h"
#include "collection/Collection.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/WindowFreeze.h"
#include "support/CheatsFolder.h"
#include "support/MessageBoxCatcher.h"
#include "support/Files.h"
#include "support/Entries.h"
#include "support/LateRead.h"
#include "support/ModalWindows.h"
#include "support/UpdateWindowSteps.h"
#include "platform/LargeTextEdit.h"

namespace {

const QString kGames = QStringLiteral(ZINDRA_FIXTURES "/update/games.dat");

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* watched) { watched->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// The main window built from the fixture, on screen, with Aggiorna revealed;
// then one more game is added to the file behind its back.
struct Viewer {
    CheatsFolder folder;
    TCheatsForm form{folder.path()};
    TSplash splash{form.Image7};
    QByteArray onDisk;

    LateRead late;

    // readAhead: the file read ahead of the first build, as the program's
    // start-up reads it, and still being read when the build begins.
    bool open(bool readAhead = false)
    {
        if (!folder.copyFrom(kGames))
            return false;
        form.setSplash(&splash);
        if (readAhead) {
            form.collection()->readAhead(late.start(folder.databasePath()));
            late.release();
        }
        form.InitCheats();
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return false;
        form.SpeedButton2MouseDown(Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier);
        onDisk = fileBytes(folder.databasePath()) + crlfLines({"-!-", "Doom", "IDDQD"});
        return form.Aggiorna->isVisible() && folder.write(onDisk);
    }
};

} // namespace

class TestUpdateViewer : public QObject {
    Q_OBJECT
private slots:
    void okRebuildsTheMainList_data();
    void okRebuildsTheMainList();
    void cancelLeavesTheMainWindowAsItWas_data();
    void cancelLeavesTheMainWindowAsItWas();
    void aFailedRebuildKeepsTheMainList();
};

void TestUpdateViewer::okRebuildsTheMainList_data()
{
    QTest::addColumn<bool>("readAhead");
    QTest::newRow("started reading the file in the build") << false;
    QTest::newRow("started with the file read ahead") << true;
}

void TestUpdateViewer::okRebuildsTheMainList()
{
    QFETCH(bool, readAhead);
    Viewer viewer;
    QVERIFY(viewer.open(readAhead));
    QVERIFY(!viewer.late.readEarly());
    QCOMPARE(viewer.form.windowTitle(), QStringLiteral("Zindra (4 Gabole trovate)"));
    ShowCounter splashShows(&viewer.splash);

    QStringList readByTheWindow;
    bool modal = false;
    bool maximised = false;
    whenUpdateWindowOpens([&](TCheatUpdate* window) {
        readByTheWindow = titles(*window->ElencoNuoviCheats->entries());
        modal = window->windowModality() == Qt::ApplicationModal;
        maximised = window->windowState() & Qt::WindowMaximized;
        window->TestoNuovoFile->setPlainText(QStringLiteral("-!-\nQuake\nIDKFA"));
        window->Unisci->click();
        renameZeldaToAladdin(*window);
        window->SpeedButton3->click();
    });
    viewer.form.Aggiorna->click();

    // The window read the file as it was at the click, not at start-up.
    QCOMPARE(readByTheWindow, (QStringList{"abc", "ABC", "Baldur", "Doom", "Zelda"}));
    QVERIFY(modal);
    QVERIFY(maximised);
    // Rebuilt from what Unisci and Ok wrote, with the splash window for both builds.
    QCOMPARE(titles(*viewer.form.ElencoCheats->entries()),
             (QStringList{"abc", "ABC", "Aladdin", "Baldur", "Doom", "Quake"}));
    QCOMPARE(viewer.form.windowTitle(), QStringLiteral("Zindra (6 Gabole trovate)"));
    QCOMPARE(splashShows.shows, 2);
    QVERIFY(!viewer.splash.isVisible());
    QVERIFY(viewer.form.updatesEnabled());
    QCOMPARE(WindowFreeze::frozenWindow(), nullptr);
    // Released once its result was read.
    QVERIFY(viewer.form.findChildren<TCheatUpdate*>().isEmpty());
}

void TestUpdateViewer::cancelLeavesTheMainWindowAsItWas_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
}

void TestUpdateViewer::cancelLeavesTheMainWindowAsItWas()
{
    QFETCH(bool, closeBox);
    Viewer viewer;
    QVERIFY(viewer.open());
    ShowCounter splashShows(&viewer.splash);

    whenUpdateWindowOpens([&](TCheatUpdate* window) {
        renameZeldaToAladdin(*window);
        if (closeBox)
            window->close();
        else
            window->SpeedButton2->click();
    });
    viewer.form.Aggiorna->click();

    QCOMPARE(fileBytes(viewer.folder.databasePath()), viewer.onDisk);
    // No rebuild: the list and the count are those of start-up, not of the file now.
    QCOMPARE(titles(*viewer.form.ElencoCheats->entries()), (QStringList{"abc", "ABC", "Baldur", "Zelda"}));
    QCOMPARE(viewer.form.windowTitle(), QStringLiteral("Zindra (4 Gabole trovate)"));
    QCOMPARE(splashShows.shows, 1); // the update window's build only
    QVERIFY(viewer.form.findChildren<TCheatUpdate*>().isEmpty());
}

void TestUpdateViewer::aFailedRebuildKeepsTheMainList()
{
    Viewer viewer;
    QVERIFY(viewer.open());
    MessageBoxCatcher box;
    whenUpdateWindowOpens([&](TCheatUpdate* window) {
        window->SpeedButton3->click();
        // Between the write and the rebuild the file turns unreadable.
        QVERIFY(QFile::remove(viewer.folder.databasePath()));
        QVERIFY(QDir().mkdir(viewer.folder.databasePath()));
        box.arm();
    });
    viewer.form.Aggiorna->click();

    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("Zindra"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Cannot open file ")), qPrintable(box.text));
    QCOMPARE(titles(*viewer.form.ElencoCheats->entries()), (QStringList{"abc", "ABC", "Baldur", "Zelda"}));
    QCOMPARE(viewer.form.windowTitle(), QStringLiteral("Zindra (4 Gabole trovate)"));
    QVERIFY(viewer.form.updatesEnabled());
    QCOMPARE(WindowFreeze::frozenWindow(), nullptr);
    QVERIFY(viewer.form.findChildren<TCheatUpdate*>().isEmpty());
}

QTEST_MAIN(TestUpdateViewer)
#include "tst_windows_cheatpan_viewer.moc"
