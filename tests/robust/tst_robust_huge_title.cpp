// A title line of 300 MB (16 MB under the sanitizers, whose bookkeeping makes
// every byte cost several): the viewer builds its list, paints the row and
// shows the hint and the entry, all cut; the update window shows it, commits
// it unchanged and Ok saves it whole. Isolated: a crash in the text layout or
// a runaway use of memory fails the case and says which.
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "collection/EntryListModel.h"
#include "collection/ShownText.h"
#include "database/CheatFile.h"
#include "database/RecordScan.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "support/CheatsFolder.h"
#include "support/Isolated.h"
#include "support/MessageBoxCatcher.h"
#include "windows/cheatpan.h"
#include "windows/cheats.h"

namespace {

constexpr std::size_t kTitleBytes = kSanitized ? std::size_t(16) << 20 : std::size_t(300) << 20;
const QByteArray kEnd = "fine";

// "Zelda", then the huge title, which sorts before it.
bool writeCollection(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("-!-\r\nZelda\r\nIDDQD\r\n-!-\r\n");
    const QByteArray chunk(1 << 20, 'x');
    for (std::size_t left = kTitleBytes; left > 0; left -= std::size_t(chunk.size()))
        file.write(chunk);
    file.write(kEnd + "\r\nIDKFA\r\n");
    return file.error() == QFileDevice::NoError;
}

bool isTheTitle(std::string_view title)
{
    return title.size() == kTitleBytes + std::size_t(kEnd.size()) && title.ends_with(kEnd.constData())
           && title.find_first_not_of('x') == kTitleBytes;
}

QString inTheViewer(const QString& folder)
{
    TCheatsForm form(folder);
    form.InitCheats();
    form.resize(1000, 700);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return "the main window did not show";
    EntryListModel& list = *form.ElencoCheats->entries();
    if (list.rowCount() != 2 || !isTheTitle(list.entry(0).Title))
        return "the list is not the two games, the long one first";
    form.ElencoCheats->selectRow(0);
    form.grab(); // paints the list's rows and the pane
    if (form.ElencoCheats->toolTip().size() != qsizetype(kShownTitleCharacters) + 1)
        return QString("the hint has %1 characters").arg(form.ElencoCheats->toolTip().size());
    const QTextBlock title = form.TestoCheat->document()->firstBlock();
    if (title.text() != QString(qsizetype(kShownLineCharacters), u'x') + u"…"_qs)
        return "the pane does not show the title cut";
    return {};
}

QString inTheUpdateWindow(const QString& folder)
{
    TCheatUpdate form(folder, nullptr);
    form.resize(1000, 700);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return "the update window did not show";
    form.ElencoNuoviCheats->selectRow(0);
    form.grab();
    MessageBoxCatcher box;
    box.arm();
    QTest::keyClick(form.TestoGabolaAttuale, Qt::Key_Return, Qt::ControlModifier);
    if (box.seen)
        return "the commit was refused: " + box.text;
    const zindra::CheatEntry& entry = form.ElencoNuoviCheats->entries()->entry(0);
    if (!isTheTitle(entry.Title) || entry.Lines.size() != 2 || !isTheTitle(entry.Lines[0]) || entry.Lines[1] != "IDKFA")
        return "the commit did not keep the title whole";
    form.SpeedButton3->click();
    if (form.result() != kModalOk)
        return "Ok did not save";
    return {};
}

} // namespace

class TestHugeTitle : public QObject {
    Q_OBJECT
private slots:
    void shownCutKeptWhole();
};

void TestHugeTitle::shownCutKeptWhole()
{
    CheatsFolder folder;
    QVERIFY(writeCollection(folder.databasePath()));
    const qint64 size = QFileInfo(folder.databasePath()).size();
    const QString problem = isolated(
        [&] {
            if (QString p = inTheViewer(folder.path()); !p.isEmpty())
                return "viewer: " + p;
            if (QString p = inTheUpdateWindow(folder.path()); !p.isEmpty())
                return "update window: " + p;
            const std::vector<zindra::CheatEntry> saved =
                zindra::scanRecords(zindra::readCheatFile(folder.databasePath()));
            if (saved.size() != 2 || !isTheTitle(saved[0].Title) || saved[1].Title != "Zelda")
                return QString("saved and read again, the games are not the same");
            return QString();
        },
        300);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(QFileInfo(folder.databasePath()).size(), size); // saved in title order, the same bytes in all
}

QTEST_MAIN(TestHugeTitle)
#include "tst_robust_huge_title.moc"
