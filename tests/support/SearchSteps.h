#pragma once
// The search field as a reader uses it, and what the list then shows.
#include <QString>
#include <QStringList>

class EntryListView;
class SearchBar;

// The titles of the rows the list shows, top to bottom.
QStringList shownTitles(const EntryListView& list);

// The titles of the list's entries that a query finds, by a plain look at
// each entry: in its title, or (inText) in its title or lines.
QStringList expectedTitles(const EntryListView& list, const QString& query, bool inText);

// Types text into the field key by key, as a reader does.
void typeQuery(SearchBar& bar, const QString& text);

// Waits until a search in the text, if one runs, has shown its rows; false
// when it did not within 10 s.
bool searchDone(const EntryListView& list);
