#pragma once
// Printing a rich-text document as it is, on the printer's whole printable area.
#include <QString>

#include "database/Errors.h"

class QPrinter;
class QTextDocument;

// A print job that could not be started or went wrong.
class PrinterError : public zindra::Error {
public:
    explicit PrinterError(const std::string& message) : zindra::Error("PrinterError", message) {}
};

// Prints the whole document as one job named jobName. A copy is laid out for
// the printer: the text area of each page is the printer's printable area,
// with no margins or page numbers of our own, lines wrap at its width
// whatever the document does on screen, and pages follow until the last
// character. Character formats and colours are kept. Throws PrinterError
// when the printer cannot take the job.
void printDocument(const QTextDocument& document, QPrinter& printer, const QString& jobName);
