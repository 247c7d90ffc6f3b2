#pragma once
// Copying a shown entry whole to the clipboard, as rich text (RTF and HTML)
// with its formats, and as plain text.
#include <memory>
#include <vector>

#include "database/RtfDocument.h"

class QMimeData;
class QTextDocument;
class QTextEdit;

// The document's lines with their character formats, for our RTF writer: one
// paragraph per line; the empty paragraph after a final line break is no line.
std::vector<zindra::rtf::Paragraph> rtfParagraphs(const QTextDocument& document);

// The whole document as "text/rtf", "text/html" and "text/plain".
std::unique_ptr<QMimeData> documentMimeData(const QTextDocument& document);

// Puts the pane's whole text on the clipboard, then leaves nothing selected
// and the pane scrolled to its top. The pane's window is frozen meanwhile.
void copyWholeText(QTextEdit* pane);
