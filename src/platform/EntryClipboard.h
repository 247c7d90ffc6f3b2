#pragma once
// Copying a shown entry whole to the clipboard, as rich text (RTF and HTML)
// with its formats, and as plain text.
#include <memory>

class QMimeData;
class QTextDocument;
class QTextEdit;

// The whole document as "text/rtf", "text/html" and "text/plain".
std::unique_ptr<QMimeData> documentMimeData(const QTextDocument& document);

// Puts the pane's whole text on the clipboard, given as the pane's own
// document or, when the pane shows lines cut, their whole copy (WholeText in
// LongLines.h). Then leaves nothing selected and the pane scrolled to its
// top. The pane's window is frozen meanwhile.
void copyWholeText(QTextEdit* pane, const QTextDocument& whole);
