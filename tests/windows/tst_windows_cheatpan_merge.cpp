// "Unisci" in the update window: what the merge does to the window's list,
// its check boxes, the status panel and the upper pane. Which lines go into
// which entry is the merge's own business, tested on its own; here the
// window's part: new rows in their places, ticks, the selected entry shown
// again, and a new cheats file opened with "Apri" and merged.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <functional>

#include "windows/cheatpan.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/LargeTextEdit.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/ModalWindows.h"

namespace {

const QString kGames = QStringLiteral(ZINDRA_FIXTURES "/unisci/games.dat");

// One row as the list shows it: its mark ("[x] ", "[ ] ", nothing when the
// list has no check boxes), then the entry's lines joined by "|".
QStringList rowsOf(const EntryListModel& list)
{
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QVariant mark = list.data(list.index(row), Qt::CheckStateRole);
        QString text = !mark.isValid()                                ? QString()
                       : mark.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("[x] ")
                                                                      : QStringLiteral("[ ] ");
        QStringList lines;
        for (std::string_view line : list.entry(row).Lines)
            lines << textOf(line);
        rows << text + lines.join(u'|');
    }
    return rows;
}

QString selectedTitle(const TCheatUpdate& form)
{
    const int row = form.ElencoNuoviCheats->selectedRow();
    return row < 0 ? QString() : textOf(form.ElencoNuoviCheats->entries()->entry(row).Title);
}

void mergePane(TCheatUpdate& form, const QString& pane)
{
    form.TestoNuovoFile->setPlainText(pane);
    form.Unisci->click();
}

} // namespace

class TestUpdateMerge : public QObject {
    Q_OBJECT
private slots:
    void unisci_data();
    void unisci();
    void linesAreThePanesParagraphs();
    void aNewCheatsFileOpenedWithApri();
    void addEntriesTellsWhereEachLanded();
};

void TestUpdateMerge::unisci_data()
{
    QTest::addColumn<QString>("earlier");  // merged first, "" for no earlier merge
    QTest::addColumn<QString>("pane");     // the lower pane at the merge
    QTest::addColumn<QString>("selected"); // the entry selected, "" for none
    QTest::addColumn<bool>("editing");     // "Modifica" pressed: the upper pane writable
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("shown"); // the upper pane afterwards

    // games.dat: Baldur, Pac Man, Tetris, zelda, Zelda; "scratch" is
    // uncommitted text in the upper pane.
    QTest::newRow("old and new entries, ticks at each extended one")
        << ""
        << "Preambolo\n-!-\nZELDA\nnuova riga\n-!-\nAsteroids\nSpara\n-!-\nTetris\n\n\nPezzo a L\n"
           "-!-\nAsteroids\nVite infinite\n-!-\nQuiz\n"
        << "Tetris" << false
        << QStringList{"[x] Asteroids|Spara|Vite infinite", "[ ] Baldur|Spada di fuoco", "[ ] Pac Man|Fantasmi blu",
                       "[ ] Quiz", "[x] Tetris|Pezzo lungo||Pezzo a L", "[x] zelda|minuscolo|nuova riga",
                       "[ ] Zelda|Zelda: premi A"}
        << "2 giochi aggiunti - 3 giochi modificati - 7 linee aggiunte"
        << "Tetris\nPezzo lungo\n\nPezzo a L\n";
    QTest::newRow("the entry shown again while editing stays writable")
        << "" << "-!-\nBaldur\nScudo\n" << "zelda" << true
        << QStringList{"[x] Baldur|Spada di fuoco|Scudo", "[ ] Pac Man|Fantasmi blu", "[ ] Tetris|Pezzo lungo",
                       "[ ] zelda|minuscolo", "[ ] Zelda|Zelda: premi A"}
        << "0 giochi aggiunti - 1 giochi modificati - 1 linee aggiunte" << "zelda\nminuscolo\n";
    QTest::newRow("an earlier merge's ticks go; nothing selected, nothing shown")
        << "-!-\nBaldur\nScudo\n" << "-!-\nPac Man\nPillole\n" << "" << false
        << QStringList{"[ ] Baldur|Spada di fuoco|Scudo", "[x] Pac Man|Fantasmi blu|Pillole",
                       "[ ] Tetris|Pezzo lungo", "[ ] zelda|minuscolo", "[ ] Zelda|Zelda: premi A"}
        << "0 giochi aggiunti - 1 giochi modificati - 1 linee aggiunte" << "scratch";
    QTest::newRow("no marker line: check boxes off, the pane keeps its text")
        << "-!-\nBaldur\nScudo\n" << "-!- \nTetris\nPezzo a L\n -!-\nZelda\n" << "Tetris" << true
        << QStringList{"Baldur|Spada di fuoco|Scudo", "Pac Man|Fantasmi blu", "Tetris|Pezzo lungo",
                       "zelda|minuscolo", "Zelda|Zelda: premi A"}
        << "0 giochi aggiunti - 0 giochi modificati - 0 linee aggiunte" << "scratch";
    QTest::newRow("empty pane after a merge: check boxes off")
        << "-!-\nZelda\nScudo\n" << "" << "Zelda" << false
        << QStringList{"Baldur|Spada di fuoco", "Pac Man|Fantasmi blu", "Tetris|Pezzo lungo", "zelda|minuscolo|Scudo",
                       "Zelda|Zelda: premi A"}
        << "0 giochi aggiunti - 0 giochi modificati - 0 linee aggiunte" << "scratch";
    QTest::newRow("only new entries: check boxes on, none ticked")
        << "" << "-!-\nAsteroids\n" << "Baldur" << false
        << QStringList{"[ ] Asteroids", "[ ] Baldur|Spada di fuoco", "[ ] Pac Man|Fantasmi blu",
                       "[ ] Tetris|Pezzo lungo", "[ ] zelda|minuscolo", "[ ] Zelda|Zelda: premi A"}
        << "1 giochi aggiunti - 0 giochi modificati - 1 linee aggiunte" << "Baldur\nSpada di fuoco\n";
    QTest::newRow("a non-breaking space is no space")
        << "" << QString::fromUtf8("-!-\nPac\u00a0Man\nCiliegie\u00a0d'oro\n") << "Pac Man" << false
        << QStringList{"[ ] Baldur|Spada di fuoco", "[ ] Pac Man|Fantasmi blu",
                       QString::fromUtf8("[ ] Pac\u00a0Man|Ciliegie\u00a0d'oro"), "[ ] Tetris|Pezzo lungo",
                       "[ ] zelda|minuscolo", "[ ] Zelda|Zelda: premi A"}
        << "1 giochi aggiunti - 0 giochi modificati - 2 linee aggiunte" << "Pac Man\nFantasmi blu\n";
}

void TestUpdateMerge::unisci()
{
    QFETCH(QString, earlier);
    QFETCH(QString, pane);
    QFETCH(QString, selected);
    QFETCH(bool, editing);
    QFETCH(QStringList, rows);
    QFETCH(QString, status);
    QFETCH(QString, shown);

    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    EntryListModel& list = *form.ElencoNuoviCheats->entries();
    if (!selected.isEmpty()) {
        QVERIFY(rowOf(list, selected) >= 0);
        form.ElencoNuoviCheats->selectRow(rowOf(list, selected));
    }
    if (editing)
        form.SpeedButton4->click();
    if (!earlier.isEmpty())
        mergePane(form, earlier);
    form.TestoGabolaAttuale->setPlainText(QStringLiteral("scratch"));

    mergePane(form, pane);

    QCOMPARE(rowsOf(list), rows);
    QCOMPARE(form.InfoPanel->text(), status);
    QCOMPARE(selectedTitle(form), selected);
    QCOMPARE(form.TestoGabolaAttuale->toPlainText(), shown);
    QCOMPARE(form.TestoGabolaAttuale->isReadOnly(), !editing);
    // The pane is read, not consumed: it can be merged again.
    QCOMPARE(QString::fromStdString(form.TestoNuovoFile->paneText()), pane);
}

void TestUpdateMerge::linesAreThePanesParagraphs()
{
    // A narrow window wraps a long title over several lines of the lower
    // pane; a line break inside a paragraph (Shift+Enter) ends a line.
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form, {640, 480}));
    const QString title = QStringLiteral("Tetris e le sue varianti ") + QString(u'x').repeated(300);
    LargeTextEdit& pane = *form.TestoNuovoFile;
    pane.setFocus();
    QTest::keyClicks(&pane, QStringLiteral("-!-"));
    QTest::keyClick(&pane, Qt::Key_Return);
    pane.insertPlainText(title + QStringLiteral("\nriga uno"));
    QTest::keyClick(&pane, Qt::Key_Return, Qt::ShiftModifier); // a line break inside the paragraph
    QTest::keyClicks(&pane, QStringLiteral("riga due"));
    QTest::keyClick(&pane, Qt::Key_Return);
    QCOMPARE(QString::fromUtf8(pane.text().paragraph(1)), title);
    QCOMPARE(QString::fromUtf8(pane.text().paragraph(2)), QStringLiteral("riga uno\u2028riga due"));
    QVERIFY2(pane.lineCount(1) > 1, "the title should wrap in the pane");

    form.Unisci->click();

    EntryListModel& list = *form.ElencoNuoviCheats->entries();
    const int row = rowOf(list, title);
    QVERIFY(row >= 0);
    QCOMPARE(rowsOf(list).at(row), "[ ] " + title + "|riga uno|riga due");
    QCOMPARE(form.InfoPanel->text(), QStringLiteral("1 giochi aggiunti - 0 giochi modificati - 3 linee aggiunte"));
}

void TestUpdateMerge::aNewCheatsFileOpenedWithApri()
{
    // The sample collection and the sample new file, as a maintainer would
    // merge them: open, Unisci, Ok, and a fresh window reads the result back.
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(QStringLiteral(ZINDRA_ASSETS "/cheats.dat")));
    const QString newFile = QStringLiteral(ZINDRA_ASSETS "/samples/nuovi-cheats.rtf");
    auto form = std::make_unique<TCheatUpdate>(folder.path(), nullptr);
    QVERIFY(showActive(*form));
    EntryListModel& list = *form->ElencoNuoviCheats->entries();
    const QStringList before = rowsOf(list);
    QCOMPARE(before.size(), 44);
    form->ElencoNuoviCheats->selectRow(rowOf(list, "Castello di Nebbia"));

    form->OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    whenFileDialogOpens([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(newFile);
        static_cast<QDialog*>(dialog)->accept(); // as its Open button does
    });
    form->SpeedButton1->click();
    QVERIFY(form->windowTitle().endsWith(QStringLiteral("nuovi-cheats.rtf)")));
    form->Unisci->click();

    QCOMPARE(form->InfoPanel->text(), QStringLiteral("4 giochi aggiunti - 4 giochi modificati - 20 linee aggiunte"));
    const QStringList after = rowsOf(list);
    QCOMPARE(after.size(), 48);
    QStringList ticked;
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.isChecked(row))
            ticked << textOf(list.entry(row).Title);
    // Of the two Zombie Gardens, the first in the list's order takes the text.
    QCOMPARE(ticked, (QStringList{"Astro Pirati 2", "Castello di Nebbia", "Nebulosa Infinita", "zombie garden"}));

    // The new entries in their places, among the old ones.
    QStringList titles;
    for (int row = 0; row < list.rowCount(); ++row)
        titles << textOf(list.entry(row).Title);
    QCOMPARE(titles.indexOf("Città dei Giocattoli"), titles.indexOf("Cavalieri di Ferro") + 1);
    QCOMPARE(titles.indexOf("Nebulosa Infinita"), titles.indexOf("Ninja del Vento") - 1);
    QCOMPARE(titles.indexOf("Pescatori di Stelle"), titles.indexOf("Pianeta Fungo") - 1);
    QCOMPARE(titles.indexOf("Ùltimo Round"), titles.indexOf("Vampiri di Venezia") - 1);
    QCOMPARE(after.at(titles.indexOf("Ùltimo Round")), QStringLiteral("[ ] Ùltimo Round"));
    QCOMPARE(after.at(titles.indexOf("Pescatori di Stelle")),
             QStringLiteral("[ ] Pescatori di Stelle|"
                            "Canna da pesca cosmica: pesca dieci meteoriti nel lago del cratere.|"
                            "Esca dorata: la vende il robot del molo solo il sabato (orologio del gioco).||"
                            "Il pesce-cometa abbocca solo di notte e solo con l'esca dorata."));
    // Formatted runs inside a paragraph come in as plain text of one line.
    QVERIFY(after.at(titles.indexOf("Città dei Giocattoli"))
                .endsWith(QStringLiteral("|Codice per la modalità notte: “ORSACCHIOTTO”.")));
    const zindra::LineList& astro = list.entry(titles.indexOf("Astro Pirati 2")).Lines;
    QCOMPARE(textOf(astro[astro.size() - 3]),
             QStringLiteral("Nuovo codice scoperto da un lettore di Bari: scrivi FORZIERE durante il gioco per aprire "
                            "tutti i forzieri del livello."));
    QCOMPARE(textOf(astro[astro.size() - 2]), QString());
    // Everything else as it was.
    QStringList unmarked;
    for (const QString& row : after)
        unmarked << row.mid(4);
    for (const QString& row : before) {
        if (!ticked.contains(row.section(u'|', 0, 0)))
            QVERIFY2(unmarked.contains(row), qPrintable(row));
    }
    // The selected entry shown as it now stands.
    QCOMPARE(form->TestoGabolaAttuale->document()->lastBlock().previous().text(),
             QStringLiteral("Una gabola in più: nella biblioteca, se leggi il quinto diario al contrario (dall'ultima "
                            "pagina) scopri anche la combinazione del forziere della torre: 4-4-2."));

    form->SpeedButton3->click();
    QCOMPARE(form->result(), kModalOk);
    form.reset();
    TCheatUpdate reopened(folder.path(), nullptr);
    QCOMPARE(rowsOf(*reopened.ElencoNuoviCheats->entries()), unmarked);
}

void TestUpdateMerge::addEntriesTellsWhereEachLanded()
{
    // The merge ticks new entries by the rows this returns.
    EntryListModel list;
    auto entry = [](const char* title, const char* line) {
        zindra::CheatEntry e;
        e.Title = title;
        e.Lines = {title, line};
        return e;
    };
    list.setEntries({entry("Baldur", "vecchio"), entry("Tetris", "vecchio"), entry("Zelda", "vecchio")});
    const std::vector<zindra::CheatEntry> given = {entry("Zelda", "nuovo 1"), entry("Asteroids", "nuovo 2"),
                                                   entry("Tetris", "nuovo 3"), entry("Zelda", "nuovo 4"),
                                                   entry("Quiz", "nuovo 5")};
    const std::vector<int> rows = list.addEntries(given);
    QCOMPARE(rows.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i)
        QCOMPARE(list.entry(rows[i]), given[i]);
    // After equal titles, old ones first, then in the order given.
    QCOMPARE(rows, (std::vector<int>{6, 0, 4, 7, 2}));

    EntryListModel empty;
    QCOMPARE(empty.addEntries({entry("b", "1"), entry("a", "2")}), (std::vector<int>{1, 0}));
}

QTEST_MAIN(TestUpdateMerge)
#include "tst_windows_cheatpan_merge.moc"
