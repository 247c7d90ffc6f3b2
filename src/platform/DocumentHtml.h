#pragma once
// A document as HTML in UTF-8, as QTextDocument::toHtml() writes it (and a
// clipboard offers it), byte for byte,
// in a fraction of its time for a document of plain paragraphs (an entry
// shown in a pane): Qt's writer spends some microseconds on the styles of
// every paragraph, over a second for 60,000, where a paragraph of an entry
// has one of a few formats. Each format is written once by Qt's own writer,
// into a small document of the same settings; the paragraphs are put
// together from those pieces and their text. A document with anything else
// (lists, tables, frames, pictures, links, text right to left) is written
// by Qt's writer.
#include <QByteArray>

class QTextDocument;

QByteArray documentHtml(const QTextDocument& document);
