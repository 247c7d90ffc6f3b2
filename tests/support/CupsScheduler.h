#pragma once
// A CUPS scheduler of the test's own: its configuration, spool, logs and
// socket in a temporary folder, and one queue, the default, that prints
// into a PDF file through Debian's generic PDF printer driver.
//
// CUPS clients in this process (Qt's printing, lpadmin, the queries below)
// reach it through CUPS_SERVER, which the constructor sets: construct it
// before anything asks CUPS for printers, that is before the QApplication.
// Other processes never see it. The scheduler runs in a process group of its
// own, which the destructor stops; it also ends if this process dies.
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

struct CupsJob {
    int id = 0;
    QString title;
    bool completed = false;
    bool ended = false; // completed, cancelled, aborted or stopped: nothing more will happen
};

class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // cupsd, lpadmin and the PDF printer's driver are installed.
    static bool available();

    // Starts the scheduler and adds the queue; false, with the reason in
    // why, when either failed.
    bool start(QString* why);
    void stop();

    QString queue() const { return QStringLiteral("zindra-pdf"); }
    // The file the queue prints into.
    QString outputPdf() const;
    // The queue's jobs, every one or only the completed ones.
    QList<CupsJob> jobs(bool completedOnly = false) const;
    // The scheduler's log, for a failure message.
    QString log() const;

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    bool writeConfiguration();
    bool waitUntilListening(QString* why);

    QTemporaryDir dir_;
    pid_t pid_ = -1;
};
