// A FIFO, a socket, a device or a folder where a file is read: "Cannot open
// file <full path>" at once, through the usual report, in the update window
// (at its opening, where Ok then refuses to replace the thing) and for "Apri".
// Start-up is the program's own test. Each case runs isolated, so a read that
// waits for a writer or never ends fails its row alone.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QtTest>

#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/LargeTextEdit.h"
#include "support/CheatsFolder.h"
#include "support/Isolated.h"
#include "support/MessageBoxCatcher.h"
#include "support/ModalWindows.h"
#include "support/NonRegularFiles.h"
#include "windows/cheatpan.h"

namespace {

// ZINDRA_FIXTURES is a string literal supplied by the build, joined here with the path that
// follows it.
const QString kGames = QStringLiteral(ZINDRA_FIXTURES "/update/games.dat");

// Whether the thing at path is still what makeNonRegularFile made.
bool stillThere(const QString& path, const QString& kind)
{
    const QFileInfo info(path);
    if (kind == "folder")
        return info.isDir();
    // The devices stand at the path as symbolic links, "zero" to /dev/zero for example. A save
    // that put an ordinary file in place of the link would fail this test.
    if (kind == "zero" || kind == "urandom")
        return info.isSymLink() && info.symLinkTarget() == "/dev/" + kind;
    // What remains has no question of its own in QFileInfo, so it is recognised by being there and
    // being neither a file nor a folder.
    return info.exists() && !info.isFile() && !info.isDir();
}

// Returns an empty string when exactly one box was shown with the right words. A second box for
// the same failure is a problem too.
QString boxProblem(const MessageBoxCatcher& box, const QString& expected)
{
    if (box.seen != 1)
        return QString("%1 boxes shown").arg(box.seen);
    if (box.title != "Zindra" || box.text != expected)
        return QString("the box said \"%1\": \"%2\"").arg(box.title, box.text);
    return {};
}

} // namespace

class TestNonRegularFiles : public QObject {
    Q_OBJECT
private slots:
    void updateWindowOpensEmptyAndOkRefuses_data();
    void updateWindowOpensEmptyAndOkRefuses();
    void apriReportsAndKeepsThePane_data();
    void apriReportsAndKeepsThePane();
};

void TestNonRegularFiles::updateWindowOpensEmptyAndOkRefuses_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : nonRegularFileKinds())
        QTest::addRow("%s", qPrintable(kind)) << kind;
}

void TestNonRegularFiles::updateWindowOpensEmptyAndOkRefuses()
{
    QFETCH(QString, kind);
    CheatsFolder folder;
    // The thing stands where the database itself belongs, so the window meets it as soon as it is
    // constructed.
    const QString path = folder.databasePath();
    QVERIFY(makeNonRegularFile(path, kind));
    const QString problem = isolated(
        [&]() -> QString {
            // Armed before the window is made, because the report comes from within its
            // constructor.
            MessageBoxCatcher creation;
            creation.arm();
            TCheatUpdate form(folder.path(), nullptr);
            const QString expected = "Cannot open file " + QFileInfo(path).absoluteFilePath() + ".";
            if (QString p = boxProblem(creation, expected); !p.isEmpty())
                return "opening: " + p;
            if (form.ElencoNuoviCheats->entries()->rowCount() != 0)
                return "the list is not empty";
            // A catcher of its own, so the box from the opening is not counted for Ok.
            MessageBoxCatcher ok;
            ok.arm();
            form.SpeedButton3->click();
            if (ok.seen != 1 || !ok.text.startsWith("Impossibile salvare"))
                return "Ok did not refuse: " + ok.text;
            // Zero is the result of a dialog that has not been accepted, so the window has not
            // been closed with a save.
            if (form.result() != 0)
                return "Ok closed the window";
            return stillThere(path, kind) ? QString() : "Ok replaced the " + kind;
        },
        30);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestNonRegularFiles::apriReportsAndKeepsThePane_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughTheDialog"); // the dialog goes into a folder rather than open it
    for (const QString& kind : nonRegularFileKinds())
        QTest::addRow("%s", qPrintable(kind)) << kind << (kind != "folder");
}

void TestNonRegularFiles::apriReportsAndKeepsThePane()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughTheDialog);
    CheatsFolder folder;
    // An ordinary collection is in place here, so the window opens without a report and the one
    // box counted later is that of "Apri".
    QVERIFY(folder.copyFrom(kGames));
    // Links in the folder's path are resolved first, so that the path in the expected message is
    // spelled like the one reported.
    const QString dir = QDir(folder.path()).canonicalPath();
    const QString path = dir + "/nuovi.rtf";
    QVERIFY(makeNonRegularFile(path, kind));
    // This is the exception's own text, without a full stop; the box shows it with one added.
    const QString expected = "Cannot open file " + path;
    const QString problem = isolated(
        [&]() -> QString {
            if (!throughTheDialog) {
                LargeTextEdit pane;
                pane.setPlainText("prima");
                try {
                    // loadPane has to throw before setContent is entered, which is why the pane
                    // must still hold "prima" afterwards.
                    pane.setContent(zindra::loadPane({{path, {}}}));
                    return "opened";
                } catch (const std::exception& e) {
                    if (QString::fromUtf8(e.what()) != expected)
                        return QString("the error said: ") + e.what();
                }
                return pane.toPlainText() == "prima" ? QString() : "the pane changed";
            }
            TCheatUpdate form(folder.path(), nullptr);
            // The file name field looked up below exists in Qt's own dialog but not in a native
            // one.
            form.OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
            form.TestoNuovoFile->setPlainText("prima");
            // Set up before the click, which does not return until the dialog has been closed.
            whenFileDialogOpens([&](QFileDialog* dialog) {
                dialog->setDirectory(dir);
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("nuovi.rtf");
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog*>(dialog)->accept();
            });
            MessageBoxCatcher box;
            box.arm();
            form.SpeedButton1->click();
            if (QString p = boxProblem(box, expected + "."); !p.isEmpty())
                return p;
            // A file that could not be opened must leave the caption as it was, along with the
            // pane.
            if (form.windowTitle() != "Aggiornamento Cheats")
                return "the caption became " + form.windowTitle();
            return form.TestoNuovoFile->toPlainText() == "prima" ? QString() : "the pane changed";
        },
        30);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestNonRegularFiles)
#include "tst_robust_nonregular_files.moc"
