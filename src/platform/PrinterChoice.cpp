#include "platform/PrinterChoice.h"

#include <QPrintDialog>
#include <QPrinterInfo>

#include "platform/PrintDocument.h"

PrinterChoice::PrinterChoice(Dialog dialog, PrintersPresent present)
    : dialog_(std::move(dialog))
    , present_(std::move(present))
{
}

PrinterChoice::~PrinterChoice() = default;

QPrinter* PrinterChoice::choose(QWidget* parent)
{
    if (!chosen_ && !present_())
        throw PrinterError("There is no default printer currently selected");
    // Made on first use: asking the print system for its default printer
    // can take a while, and most runs never print.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!dialog_(*printer_, parent))
        return nullptr;
    chosen_ = true;
    return printer_.get();
}

bool PrinterChoice::execPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

bool PrinterChoice::systemHasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}
