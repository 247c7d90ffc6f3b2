#pragma once
// A pane's text and the database's records, both ways: a pane's paragraphs as
// an entry's lines, and a pane's paragraphs with their formats as RTF
// paragraphs for the clipboard.
#include <QString>
#include <vector>

#include "database/LineList.h"
#include "database/RtfDocument.h"

class QTextDocument;

// The lines of a pane: its paragraphs, never the pieces the pane wraps them
// into; a line break inside a paragraph ends a line too, and the empty piece
// after a final break is no line. An empty pane gives one empty line, so an
// entry always keeps its title line.
zindra::LineList paneParagraphs(const QTextDocument& document);

// The same for a pane filled with the lines as shownLines gives them
// (LongLines.h), read from the lines without the pane.
zindra::LineList shownParagraphs(const zindra::LineList& lines);

// The same with every line that the pane shows cut whole (LongLines.h), for a
// commit of the entry a pane shows. Throws InvalidEntryError when a line
// shown cut was changed.
zindra::LineList paneEntryLines(const QTextDocument& document);

// The document's lines with their character formats, for our RTF writer: one
// paragraph per line; the empty paragraph after a final line break is no line.
std::vector<zindra::rtf::Paragraph> rtfParagraphs(const QTextDocument& document);
