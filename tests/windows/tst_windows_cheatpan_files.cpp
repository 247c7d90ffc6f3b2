// The update window and files: "Apri" opens a new cheats file into the lower
// pane, Ok writes the whole list to cheats.dat, Cancel and the frame write nothing.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "database/CheatFile.h"
#include "database/CodePage.h"
#include "database/RecordScan.h"
#include "platform/LargeTextEdit.h"
#include "windows/cheatpan.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "support/CheatsFolder.h"
#include "support/ChildProcess.h"
#include "support/MessageBoxCatcher.h"
#include "support/Files.h"
#include "support/Entries.h"
#include "support/ModalWindows.h"
#include "support/UpdateWindowSteps.h"

namespace {

const QString kFixtures = QStringLiteral(ZINDRA_FIXTURES "/update/");

// The format of the character at offset (of ASCII text) in the paragraph.
QTextCharFormat formatAt(const LargeTextEdit& pane, std::size_t paragraph, std::size_t offset)
{
    return pane.formatAt(pane.text().offsetOf({paragraph, offset}));
}

} // namespace

class TestUpdateFiles : public QObject {
    Q_OBJECT
private slots:
    void apri_data();
    void apri();
    void apriShowsRichTextWithItsFormats();

    void okWritesTheListInItsOrder_data();
    void okWritesTheListInItsOrder();
    void okWritesAUnicodeFileInTheCodePage_data();
    void okWritesAUnicodeFileInTheCodePage();
    void okWhenTheBuildFailed_data();
    void okWhenTheBuildFailed();
    void okReportsAFileThatCannotBeCreatedAndCanBePressedAgain();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
};

void TestUpdateFiles::apri_data()
{
    QTest::addColumn<QString>("source");   // fixture copied into the folder; "" for none
    QTest::addColumn<QString>("copiedAs"); // its name there
    QTest::addColumn<QString>("typed");    // what the maintainer types in the dialog; "" cancels
    QTest::addColumn<QString>("opened");   // the caption's file after the folder, "" when none opens
    QTest::addColumn<QString>("text");     // the lower pane afterwards, "" to leave it to another test

    const QString plain = QString::fromUtf8("-!-\nPac-Man\nFantasmi blu: mangiali\n-!-\nTetris\nPezzo è lungo\n");
    QTest::newRow("text file") << "nuovi.txt" << "nuovi.txt" << "nuovi.txt" << "nuovi.txt" << plain;
    QTest::newRow("plain content under an rtf name") << "nuovi.txt" << "nuovi.rtf" << "nuovi" << "nuovi.rtf" << plain;
    QTest::newRow("rich text file") << "nuovi.rtf" << "nuovi.rtf" << "nuovi.rtf" << "nuovi.rtf"
                                    << QString::fromUtf8("-!-\nPac-Man\nFantasmi blu: mangiali\nPezzo è lungo\n");
    // Several files at once go one after another in the order of their
    // paths, whatever the order they were chosen in.
    QTest::newRow("two files") << "nuovi.txt" << "nuovi.txt" << "\"nuovi.txt\" \"Doom.cht\""
                               << "Doom.cht e un altro file"
                               << "-!-\nDoom\nGod mode\n    IDDQD\n" + plain;
    // The dialog takes only files that are there: its Open button stays off.
    QTest::newRow("a name that does not exist, rtf added") << "" << "" << "mancante" << "" << "";
    QTest::newRow("dialog cancelled") << "nuovi.txt" << "nuovi.txt" << "" << "" << "";
}

void TestUpdateFiles::apri()
{
    QFETCH(QString, source);
    QFETCH(QString, copiedAs);
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QFETCH(QString, text);

    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kFixtures + "games.dat"));
    const QString dir = QDir(folder.path()).canonicalPath();
    if (!source.isEmpty())
        QVERIFY(QFile::copy(kFixtures + source, dir + QLatin1Char('/') + copiedAs));
    QVERIFY(writeBytes(dir + "/Doom.cht", "cheat0_desc = \"God mode\"\ncheat0_code = \"IDDQD\"\n"));

    TCheatUpdate form(folder.path(), nullptr);
    form.OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // Something already in the pane, in a format a plain file must not take on.
    zindra::rtf::CharFormat loud;
    loud.bold = true;
    loud.color = 0xFF0000;
    form.TestoNuovoFile->setContent({zindra::ChunkedText::fromText("prima", 1), {loud}});
    form.TestoNuovoFile->setCaret(5);

    QString title;
    QStringList filters;
    QString suffix;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool openTaken = false;
    whenFileDialogOpens([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        mode = dialog->fileMode();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        // The maintainer types the names and confirms them, when Open lets him.
        dialog->setDirectory(dir);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(name && buttons);
        name->setText(typed);
        openTaken = buttons->button(QDialogButtonBox::Open)->isEnabled();
        if (openTaken)
            static_cast<QDialog*>(dialog)->accept(); // as its Open button does
        else
            dialog->reject();
    });
    MessageBoxCatcher box;
    box.arm();
    form.SpeedButton1->click();

    QCOMPARE(title, QStringLiteral("Nuovo File"));
    QCOMPARE(filters, (QStringList{"Rich Text Format (*.rtf)", "Testo (*.txt)", "File di gabole (*.dat *.txt *.rtf *.cht)",
                                   "Tutti i file (*)"}));
    QCOMPARE(suffix, QStringLiteral("rtf"));
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    QCOMPARE(box.seen, 0);
    QCOMPARE(openTaken, !opened.isEmpty());

    if (opened.isEmpty()) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Aggiornamento Cheats"));
        QCOMPARE(form.TestoNuovoFile->toPlainText(), QStringLiteral("prima"));
        return;
    }
    QCOMPARE(form.windowTitle(), QStringLiteral("Aggiornamento Gabole (%1/%2)").arg(dir, opened));
    const LargeTextEdit& pane = *form.TestoNuovoFile;
    QCOMPARE(pane.toPlainText(), text);
    QVERIFY(!pane.isUndoAvailable()); // loading is no edit to undo
    QVERIFY(!pane.isReadOnly());
    if (QTest::currentDataTag() == QByteArray("rich text file"))
        return; // its formats: apriShowsRichTextWithItsFormats
    QVERIFY(!pane.text().hasFormats());
    for (std::size_t offset = 0; offset < pane.text().size(); ++offset) {
        const QTextCharFormat format = pane.formatAt(offset);
        QVERIFY(format.fontWeight() != QFont::Bold);
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    }
}

void TestUpdateFiles::apriShowsRichTextWithItsFormats()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kFixtures + "games.dat"));
    TCheatUpdate form(folder.path(), nullptr);
    LargeTextEdit& pane = *form.TestoNuovoFile;
    pane.setContent(zindra::loadPane({{kFixtures + "nuovi.rtf", {}}}));

    QCOMPARE(pane.toPlainText(), QString::fromUtf8("-!-\nPac-Man\nFantasmi blu: mangiali\nPezzo è lungo\n"));
    const QTextCharFormat marker = formatAt(pane, 0, 0);
    QCOMPARE(marker.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QCOMPARE(marker.fontPointSize(), 12.0);
    QVERIFY(marker.fontWeight() != QFont::Bold);
    QCOMPARE(formatAt(pane, 1, 0).fontWeight(), int(QFont::Bold));
    const QTextCharFormat fantasmi = formatAt(pane, 2, 0);
    QCOMPARE(fantasmi.fontFamilies().toStringList(), QStringList{"Arial"});
    QCOMPARE(fantasmi.fontPointSize(), 16.0);
    QCOMPARE(fantasmi.foreground().color(), QColor(255, 0, 0));
    QVERIFY(!fantasmi.fontItalic() && !fantasmi.fontUnderline());
    QVERIFY(formatAt(pane, 2, std::strlen("Fantasmi ")).fontItalic());
    QVERIFY(formatAt(pane, 2, std::strlen("Fantasmi blu: ")).fontUnderline());
    QVERIFY(!formatAt(pane, 3, 0).hasProperty(QTextFormat::ForegroundBrush));
}

void TestUpdateFiles::okWritesTheListInItsOrder_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("expected");
    // Preamble dropped, bare markers, title order, code page and CR LF.
    QTest::newRow("as read") << false << "games.written.dat";
    QTest::newRow("after a renaming commit") << true << "games.renamed.dat";
}

void TestUpdateFiles::okWritesTheListInItsOrder()
{
    QFETCH(bool, rename);
    QFETCH(QString, expected);
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kFixtures + "games.dat"));
    TCheatUpdate form(folder.path(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (rename)
        renameZeldaToAladdin(form);
    // Marks are no part of the file.
    form.ElencoNuoviCheats->entries()->setChecked(1, true);

    form.SpeedButton3->click();
    QCOMPARE(fileBytes(folder.databasePath()), fileBytes(kFixtures + expected));
    QCOMPARE(form.result(), kModalOk);
    QVERIFY(!form.isVisible());
}

void TestUpdateFiles::okWritesAUnicodeFileInTheCodePage_data()
{
    QTest::addColumn<QByteArray>("database");
    QTest::addColumn<QByteArray>("written");

    // The collection as an editor saves it in Unicode, with its mark.
    const QByteArray inCodePage = fileBytes(kFixtures + "games.written.dat");
    const QString games = QString::fromStdString(zindra::cp1252::decode(fileBytes(kFixtures + "games.dat").toStdString()));
    const QString gamesWritten = QString::fromStdString(zindra::cp1252::decode(inCodePage.toStdString()));
    const auto saved = [](const QString& text, QStringConverter::Encoding encoding) {
        return QByteArray(QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(text));
    };
    QTest::newRow("UTF-8") << saved(games, QStringConverter::Utf8) << inCodePage;
    QTest::newRow("UTF-16 LE") << saved(games, QStringConverter::Utf16LE) << inCodePage;
    QTest::newRow("UTF-16 BE") << saved(games, QStringConverter::Utf16BE) << inCodePage;
    // What the code page cannot hold puts the whole collection in UTF-8.
    QTest::newRow("UTF-16 LE, a title the code page cannot hold")
        << saved(games + u"-!-\r\n日本\r\n"_qs, QStringConverter::Utf16LE)
        << saved(gamesWritten + u"-!-\r\n日本\r\n"_qs, QStringConverter::Utf8);
    QTest::newRow("UTF-8, a byte that is not")
        << saved(games, QStringConverter::Utf8) + "-!-\r\nPok\xE9mon\r\n"
        << saved(QString(gamesWritten).replace(u"-!-\r\nZelda"_qs, u"-!-\r\nPok\uFFFDmon\r\n-!-\r\nZelda"_qs),
                 QStringConverter::Utf8);
}

// Read in its encoding, written in the code page when every character fits
// (the same bytes as Ok gives for the collection saved in the code page),
// else in UTF-8 with its mark; either way it reads back as the list was.
void TestUpdateFiles::okWritesAUnicodeFileInTheCodePage()
{
    QFETCH(QByteArray, database);
    QFETCH(QByteArray, written);
    CheatsFolder folder;
    QVERIFY(folder.write(database));
    TCheatUpdate form(folder.path(), nullptr);
    std::vector<zindra::CheatEntry> list;
    for (const zindra::CheatEntry* entry : form.ElencoNuoviCheats->entries()->entriesInOrder())
        list.push_back(*entry);
    form.SpeedButton3->click();
    QCOMPARE(form.result(), kModalOk);
    QCOMPARE(fileBytes(folder.databasePath()), written);
    QVERIFY(zindra::scanRecords(zindra::readCheatFile(folder.databasePath())) == list);
}

void TestUpdateFiles::okWhenTheBuildFailed_data()
{
    QTest::addColumn<QString>("database"); // what stands at cheats.dat's place
    QTest::addColumn<QString>("refusal");  // "" when Ok writes
    QTest::newRow("no file: Ok creates it, empty") << "nothing" << "";
    QTest::newRow("a folder in its place") << "folder" << "Impossibile salvare";
    QTest::newRow("a file that cannot be read") << "unreadable" << "Impossibile salvare";
}

void TestUpdateFiles::okWhenTheBuildFailed()
{
    QFETCH(QString, database);
    QFETCH(QString, refusal);
    CheatsFolder folder;
    const QString path = folder.databasePath();
    bool asRoot = false;
    if (database == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (database == "unreadable") {
        QVERIFY(folder.copyFrom(kFixtures + "games.dat"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        asRoot = ::access(QFile::encodeName(path).constData(), R_OK) == 0;
    }

    const auto openAndPressOk = [&] {
        if (database == "unreadable")
            QVERIFY2(!QFile(path).open(QIODevice::ReadOnly), "this user reads the file");
        MessageBoxCatcher creation;
        creation.arm();
        TCheatUpdate form(folder.path(), nullptr);
        QCOMPARE(creation.seen, 1);
        QVERIFY(creation.text.startsWith(QStringLiteral("Cannot open file ")));
        QCOMPARE(form.ElencoNuoviCheats->entries()->rowCount(), 0);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        MessageBoxCatcher ok;
        if (!refusal.isEmpty())
            ok.arm();
        form.SpeedButton3->click();
        if (refusal.isEmpty()) {
            // An empty list is an empty file.
            QCOMPARE(fileBytes(path), QByteArray());
            QVERIFY(QFileInfo(path).isFile());
            QCOMPARE(form.result(), kModalOk);
            return;
        }
        QCOMPARE(ok.seen, 1);
        QCOMPARE(ok.title, QStringLiteral("Zindra"));
        QVERIFY2(ok.text.startsWith(refusal) && ok.text.contains(QFileInfo(path).absoluteFilePath()),
                 qPrintable(ok.text));
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), 0);
    };
    if (asRoot) {
        // Root reads any file: a child gives its rights up, and owns the
        // folder and the file as their ordinary owner would, so that nothing
        // but the window's own guard keeps Ok from replacing the file.
        for (const QString& owned : {folder.path(), path})
            QVERIFY(::chown(QFile::encodeName(owned).constData(), 65534, 65534) == 0);
        const ChildEnd end = inChild([&] {
            if (!dropRights())
                return 2;
            openAndPressOk();
            return QTest::currentTestFailed() ? 1 : 0;
        });
        QVERIFY2(end.exited && end.code == 0,
                 qPrintable(QString("the window without root's rights: exit %1, signal %2").arg(end.code).arg(end.signal)));
    } else {
        openAndPressOk();
    }
    if (QTest::currentTestFailed() || refusal.isEmpty())
        return;
    if (database == "folder") {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(fileBytes(path), fileBytes(kFixtures + "games.dat"));
    }
}

void TestUpdateFiles::okReportsAFileThatCannotBeCreatedAndCanBePressedAgain()
{
    // The folder of cheats.dat goes away while the window is open: there is
    // nowhere to create the file (a read-only folder would not stop root).
    QTemporaryDir top;
    const QString data = top.filePath("data");
    QVERIFY(QDir().mkdir(data));
    QVERIFY(QFile::copy(kFixtures + "games.dat", data + "/cheats.dat"));
    TCheatUpdate form(data, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    renameZeldaToAladdin(form);
    const QStringList edited = titles(*form.ElencoNuoviCheats->entries());
    QVERIFY(QDir().rename(data, top.filePath("away")));

    MessageBoxCatcher box;
    box.arm();
    form.SpeedButton3->click();
    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("Zindra"));
    QCOMPARE(box.text, QStringLiteral("Cannot create file %1/cheats.dat.").arg(QFileInfo(data).absoluteFilePath()));
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), 0);
    QCOMPARE(titles(*form.ElencoNuoviCheats->entries()), edited);
    QVERIFY(!QFileInfo::exists(data));

    // The folder is back, with the collection that the window read.
    QVERIFY(QDir().rename(top.filePath("away"), data));
    form.SpeedButton3->click();
    QCOMPARE(box.seen, 1);
    QCOMPARE(form.result(), kModalOk);
    QVERIFY(!form.isVisible());
    QCOMPARE(fileBytes(data + "/cheats.dat"), fileBytes(kFixtures + "games.renamed.dat"));
}

void TestUpdateFiles::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Cancel") << "cancel" << true;
    QTest::newRow("close box") << "frame" << true;
    QTest::newRow("Escape does not close") << "escape" << false;
}

void TestUpdateFiles::cancelWritesNothing()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kFixtures + "games.dat"));
    const QByteArray original = fileBytes(folder.databasePath());
    TCheatUpdate form(folder.path(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    renameZeldaToAladdin(form);
    QCOMPARE(titles(*form.ElencoNuoviCheats->entries()).indexOf("Aladdin"), 2);

    if (how == "cancel")
        form.SpeedButton2->click();
    else if (how == "frame")
        QVERIFY(form.close());
    else
        QTest::keyClick(form.ElencoNuoviCheats, Qt::Key_Escape); // from where the focus is, as a user would

    QCOMPARE(fileBytes(folder.databasePath()), original);
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(form.result(), closes ? kModalCancel : 0);
}

QTEST_MAIN(TestUpdateFiles)
#include "tst_windows_cheatpan_files.moc"
