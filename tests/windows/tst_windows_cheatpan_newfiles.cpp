// Files and folders dropped onto the update window, a folder of .cht files
// merged, and the collection they make saved: what a maintainer does with
// the public cheat corpus.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include "collection/EntryListModel.h"
#include "database/CheatFile.h"
#include "database/RecordScan.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/LargeTextEdit.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/Files.h"
#include "support/MessageBoxCatcher.h"
#include "windows/cheatpan.h"

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    return QDir().mkpath(QFileInfo(path).path()) && writeBytes(path, bytes);
}

// A drag from a file manager, carrying these files, let go over target.
bool drop(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPointF at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

// A folder as the public corpus has them: one .cht file per game, one folder
// per system, a system's folder inside its maker's.
struct Corpus {
    QTemporaryDir dir;
    QString root() const { return dir.path() + "/cheats"; }
    Corpus()
    {
        const QString snes = root() + "/Nintendo/Nintendo - SNES/";
        QVERIFY(writeFile(snes + "Super Mario World (USA).cht",
                          "cheats = 2\r\n\r\ncheat0_desc = \"Infinite Lives\"\r\ncheat0_code = \"7E0DBE:09\"\r\n"
                          "cheat0_enable = false\r\n\r\ncheat1_desc = \"Star \xE2\x98\x86\"\r\ncheat1_code = \"7E1490:FF\"\r\n"));
        QVERIFY(writeFile(snes + "F-Zero (USA).cht", "cheat0_desc = \"Max Speed\"\ncheat0_code = \"7E0B20:FF\"\n"));
        QVERIFY(writeFile(snes + "Empty.cht", "cheats = 0\n"));
        QVERIFY(writeFile(snes + "notes.txt", "-!-\nNot a cheat file\n"));
        QVERIFY(writeFile(root() + "/Sega - Genesis/Sonic (World).cht",
                          "cheat1_desc = \"Debug Mode\"\ncheat0_code = \"FFFE10:0001\"\n"));
    }
};

QString paneOf(const TCheatUpdate& form)
{
    return form.TestoNuovoFile->toPlainText();
}

} // namespace

class TestUpdateNewFiles : public QObject {
    Q_OBJECT
private slots:
    void aDroppedFolderOpensItsChtFilesWhereverItLands_data();
    void aDroppedFolderOpensItsChtFilesWhereverItLands();
    void filesDroppedTogetherInPathOrder();
    void aFolderWithoutChtFilesIsReported();
    void textDraggedIsNoFile();
    void aMergedFolderIsSavedInUtf8AndReadsBack();
};

void TestUpdateNewFiles::aDroppedFolderOpensItsChtFilesWhereverItLands_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("the window") << "window";
    QTest::newRow("the lower pane") << "lower pane";
    QTest::newRow("the upper pane, being edited") << "upper pane";
    QTest::newRow("the list") << "list";
}

void TestUpdateNewFiles::aDroppedFolderOpensItsChtFilesWhereverItLands()
{
    QFETCH(QString, where);
    Corpus corpus;
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Zelda", "Premi A"})));
    TCheatUpdate form(folder.path(), nullptr);
    form.resize(900, 600);
    form.SpeedButton4->click(); // "Modifica": the upper pane takes dropped text now
    QWidget* target = where == "window"       ? static_cast<QWidget*>(&form)
                      : where == "lower pane" ? form.TestoNuovoFile->viewport()
                      : where == "upper pane" ? form.TestoGabolaAttuale->viewport()
                                              : form.ElencoNuoviCheats->viewport();
    MessageBoxCatcher box;
    box.arm();
    QVERIFY(drop(target, {corpus.root()}));
    QCOMPARE(box.seen, 0);

    QCOMPARE(paneOf(form), QString::fromUtf8("-!-\nF-Zero (USA) [Nintendo - SNES]\nMax Speed\n    7E0B20:FF\n"
                                             "-!-\nSuper Mario World (USA) [Nintendo - SNES]\nInfinite Lives\n"
                                             "    7E0DBE:09\nStar ☆\n    7E1490:FF\n"
                                             "-!-\nSonic (World) [Sega - Genesis]\n    FFFE10:0001\nDebug Mode\n"));
    // The empty one counts among the files opened, though it adds nothing.
    QCOMPARE(form.windowTitle(),
             QStringLiteral("Aggiornamento Gabole (%1/Nintendo/Nintendo - SNES/Empty.cht e altri 3 file)")
                 .arg(corpus.root()));
    QVERIFY(!form.TestoNuovoFile->isUndoAvailable());
}

// Files and a folder from one drag: one order, by full path; a file dropped
// by itself is titled by its name alone, and any other file reads as a new
// cheats file.
void TestUpdateNewFiles::filesDroppedTogetherInPathOrder()
{
    Corpus corpus;
    QVERIFY(writeFile(corpus.dir.path() + "/Doom.cht", "cheat0_desc = \"God mode\"\ncheat0_code = \"IDDQD\"\n"));
    QVERIFY(writeFile(corpus.dir.path() + "/nuovi.txt", "-!-\r\nPac-Man\r\nFantasmi blu\r\n"));
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Zelda"})));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(drop(&form, {corpus.dir.path() + "/nuovi.txt", corpus.root() + "/Sega - Genesis",
                         corpus.dir.path() + "/Doom.cht"}));
    QCOMPARE(paneOf(form), QStringLiteral("-!-\nDoom\nGod mode\n    IDDQD\n"
                                          "-!-\nSonic (World) [Sega - Genesis]\n    FFFE10:0001\nDebug Mode\n"
                                          "-!-\nPac-Man\nFantasmi blu\n"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Aggiornamento Gabole (%1/Doom.cht e altri 2 file)")
                                     .arg(corpus.dir.path()));
}

void TestUpdateNewFiles::aFolderWithoutChtFilesIsReported()
{
    QTemporaryDir empty;
    QVERIFY(writeFile(empty.path() + "/leggimi.txt", "niente"));
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Zelda"})));
    TCheatUpdate form(folder.path(), nullptr);
    form.TestoNuovoFile->setPlainText(QStringLiteral("prima"));
    MessageBoxCatcher box;
    box.arm();
    QVERIFY(drop(&form, {empty.path()}));
    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("Zindra"));
    QCOMPARE(box.text, QStringLiteral("Nessun file di gabole .cht in %1.").arg(empty.path()));
    QCOMPARE(paneOf(form), QStringLiteral("prima"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Aggiornamento Cheats"));
}

// Text dragged from a web page or a pane is no file to open: the window does
// not take it.
void TestUpdateNewFiles::textDraggedIsNoFile()
{
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Zelda"})));
    TCheatUpdate form(folder.path(), nullptr);
    QMimeData data;
    data.setText(QStringLiteral("-!-\nDoom"));
    data.setUrls({QUrl(QStringLiteral("https://example.org/Doom.cht"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(form.windowTitle(), QStringLiteral("Aggiornamento Cheats"));
}

// Dropped, merged, saved: the games the folder adds are new entries titled
// with their system; the star puts the whole collection in UTF-8, which
// reads back as the list was.
void TestUpdateNewFiles::aMergedFolderIsSavedInUtf8AndReadsBack()
{
    Corpus corpus;
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Sonic (World) [Sega - Genesis]", "Anello d'oro", "-!-", "Zelda",
                                    "Premi A"})));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(drop(&form, {corpus.root()}));
    form.Unisci->click();
    QCOMPARE(form.InfoPanel->text(), QStringLiteral("2 giochi aggiunti - 1 giochi modificati - 10 linee aggiunte"));
    QCOMPARE(titles(*form.ElencoNuoviCheats->entries()),
             (QStringList{"F-Zero (USA) [Nintendo - SNES]", "Sonic (World) [Sega - Genesis]",
                          "Super Mario World (USA) [Nintendo - SNES]", "Zelda"}));

    std::vector<zindra::CheatEntry> list;
    for (const zindra::CheatEntry* entry : form.ElencoNuoviCheats->entries()->entriesInOrder())
        list.push_back(*entry);
    form.SpeedButton3->click();
    QCOMPARE(form.result(), kModalOk);
    const QByteArray saved = fileBytes(folder.databasePath());
    QVERIFY(saved.startsWith("\xEF\xBB\xBF-!-\r\nF-Zero (USA) [Nintendo - SNES]\r\nMax Speed\r\n"));
    QVERIFY(saved.contains("\r\nStar \xE2\x98\x86\r\n"));
    QVERIFY(zindra::scanRecords(zindra::readCheatFile(folder.databasePath())) == list);
}

QTEST_MAIN(TestUpdateNewFiles)
#include "tst_windows_cheatpan_newfiles.moc"
