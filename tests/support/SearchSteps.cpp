/*
 * Works the search field and reads back the list's rows, and also computes the rows to expect. The
 * expected ones come from walking the entries directly, not through the filter model, but with the
 * program's own folding and query matching. After typeQuery(), searchDone() should be awaited
 * before shownTitles() is compared with expectedTitles().
 */
#include "support/SearchSteps.h"

#include <QLineEdit>
#include <QTest>

#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "collection/SearchFold.h"
#include "collection/SearchQuery.h"
#include "platform/EntryListView.h"
#include "platform/SearchBar.h"

QStringList shownTitles(const EntryListView& list)
{
    QStringList out;
    const QAbstractItemModel* shown = list.model();
    for (int row = 0; row < shown->rowCount(); ++row)
        out << shown->index(row, 0).data().toString();
    return out;
}

QStringList expectedTitles(const EntryListView& list, const QString& query, bool inText)
{
    const zindra::search::SearchQuery words(query);
    const EntryListModel& entries = *list.entries();
    QStringList out;
    for (int row = 0; row < entries.rowCount(); ++row) {
        const zindra::CheatEntry& entry = entries.entry(row);
        // The line break keeps the title's last word from running into the first line's.
        const std::string text = inText ? entry.Title + "\n" + std::string(entry.Lines.text()) : entry.Title;
        if (words.matches(zindra::search::folded(text)))
            out << QString::fromStdString(entry.Title);
    }
    return out;
}

void typeQuery(SearchBar& bar, const QString& text)
{
    // Goes by UTF-16 unit, so a character beyond the basic plane would arrive as two key events.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(bar.field(), char(c.unicode()));
        else // a key of another keyboard: its character only
            QTest::sendKeyEvent(QTest::Click, bar.field(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool searchDone(const EntryListView& list)
{
    // qWaitFor() keeps handling events meanwhile, which lets the search deliver its rows.
    return QTest::qWaitFor([&] { return !list.filter()->isSearching(); }, 10000);
}
