/*
 * Renames an entry through the window's own controls: select its row, press SpeedButton4,
 * overwrite the first line, press Ctrl+Return. The list must hold a "Zelda".
 */
#include "support/UpdateWindowSteps.h"

#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "support/Entries.h"
#include "windows/cheatpan.h"

void renameZeldaToAladdin(TCheatUpdate& window)
{
    EntryListModel& list = *window.ElencoNuoviCheats->entries();
    window.ElencoNuoviCheats->selectRow(titles(list).indexOf("Zelda"));
    window.SpeedButton4->click();
    // A new cursor stands at the document's start, so the move selects the first line and the
    // insertion replaces it.
    QTextCursor cursor(window.TestoGabolaAttuale->document());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("Aladdin"));
    QTest::keyClick(window.TestoGabolaAttuale, Qt::Key_Return, Qt::ControlModifier);
}
