#pragma once
// The printer the user prints on: chosen in the print dialog, and kept, with
// its settings and number of copies, for every later print of the run.
#include <QPrinter>
#include <functional>
#include <memory>

class QWidget;

class PrinterChoice {
public:
    // Shows the dialog on the printer; true when the user confirmed it.
    using Dialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
    // Whether the system has any printer at all.
    using PrintersPresent = std::function<bool()>;

    // The system's print dialog and printers; tests pass their own.
    explicit PrinterChoice(Dialog dialog = execPrintDialog, PrintersPresent present = systemHasPrinters);
    ~PrinterChoice();

    // Shows the print dialog on the printer chosen last (at first the system's
    // default). Returns the printer to print on, or nullptr when the user
    // cancelled. Throws PrinterError "There is no default printer currently
    // selected" when the system has no printer and none was chosen yet.
    QPrinter* choose(QWidget* parent);

    // The print dialog with everything off that does not fit printing one
    // entry whole: no page range, no selection, no current page, no file.
    static bool execPrintDialog(QPrinter& printer, QWidget* parent);
    static bool systemHasPrinters();

private:
    Dialog dialog_;
    PrintersPresent present_;
    std::unique_ptr<QPrinter> printer_;
    bool chosen_ = false;
};
