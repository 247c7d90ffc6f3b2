/*
 * Runs a private cupsd as a child process and gives it one queue. start() writes the two
 * configuration files, forks and executes cupsd, polls its socket until it answers, and only then
 * calls lpadmin, which needs a listening server. pid_ ties the steps together: it is positive
 * while there is a child to stop and -1 otherwise, and both waitUntilListening() and stop() reset
 * it once the child is reaped.
 */
#include "support/CupsScheduler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ExternalTool.h"
#include "support/Files.h"

namespace {

// The generic PDF printer of Debian's cups-filters: it takes PDF and gives PDF.
const QString kPdfDriver = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

// The administration tools live in sbin, which a user's PATH may lack.
QString systemTool(const QString& name)
{
    // The sbin folders are searched first and the PATH only after them; an empty result means that
    // the tool was found in neither.
    const QString path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path.isEmpty() ? QStandardPaths::findExecutable(name) : path;
}

// Kept short: a socket's path may not exceed 107 bytes.
QString socketTemplate()
{
    // QTemporaryDir replaces the six X. With /tmp as the temporary folder the path takes 23 bytes
    // and "/cups.sock" 10 more, 33 in all.
    return QDir::tempPath() + QStringLiteral("/zindra-cups-XXXXXX");
}

} // namespace

CupsScheduler::CupsScheduler()
    : dir_(socketTemplate())
{
    qputenv("CUPS_SERVER", QFile::encodeName(path(QStringLiteral("cups.sock"))));
}

CupsScheduler::~CupsScheduler()
{
    stop();
}

bool CupsScheduler::available()
{
    return !systemTool(QStringLiteral("cupsd")).isEmpty() && !systemTool(QStringLiteral("lpadmin")).isEmpty()
        && QFile::exists(kPdfDriver);
}

QString CupsScheduler::outputPdf() const
{
    return path(QStringLiteral("out/printed.pdf"));
}

QString CupsScheduler::log() const
{
    // fileBytes gives a placeholder for a file it cannot open, so a scheduler that ended before it
    // made its error_log still shows what it printed to cupsd.out.
    return QString::fromLocal8Bit(fileBytes(path(QStringLiteral("log/error_log"))) + fileBytes(path(QStringLiteral("log/cupsd.out"))));
}

bool CupsScheduler::writeConfiguration()
{
    for (const char* folder : {"spool", "cache", "state", "log", "out"})
        if (!QDir(dir_.path()).mkpath(QString::fromLatin1(folder)))
            return false;
    // Run as root, the scheduler hands jobs to filters running as lp, which
    // read the queue's driver under ServerRoot and the spool below it.
    if (!QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
        return false;
    // Every place the scheduler writes to is in the folder, none of the system's.
    const QByteArray files = "ServerRoot " + QFile::encodeName(dir_.path()) + "\n"
        "RequestRoot " + QFile::encodeName(path("spool")) + "\n"
        "CacheDir " + QFile::encodeName(path("cache")) + "\n"
        "StateDir " + QFile::encodeName(path("state")) + "\n"
        "ErrorLog " + QFile::encodeName(path("log/error_log")) + "\n"
        "AccessLog " + QFile::encodeName(path("log/access_log")) + "\n"
        "PageLog " + QFile::encodeName(path("log/page_log")) + "\n"
        "Printcap " + QFile::encodeName(path("printcap")) + "\n"
        "FileDevice Yes\n";
    // Only the socket, no network, no sharing; anyone here may do anything,
    // and job titles are not hidden from the queries.
    const QByteArray scheduler = "Listen " + QFile::encodeName(path("cups.sock")) + "\n"
        "LogLevel info\n"
        "Browsing No\n"
        "WebInterface No\n"
        "DefaultAuthType None\n"
        "PreserveJobHistory Yes\n"
        "<Policy default>\n"
        "  JobPrivateValues none\n"
        "  <Limit All>\n"
        "    Order allow,deny\n"
        "    Allow all\n"
        "  </Limit>\n"
        "</Policy>\n";
    return writeBytes(path("cups-files.conf"), files) && writeBytes(path("cupsd.conf"), scheduler);
}

bool CupsScheduler::start(QString* why)
{
    if (!dir_.isValid() || !writeConfiguration()) {
        *why = QStringLiteral("cannot write the configuration in ") + dir_.path();
        return false;
    }
    // Everything the child needs is ready before the fork: between fork and
    // exec it may only make async-signal-safe calls.
    const QByteArray program = QFile::encodeName(systemTool(QStringLiteral("cupsd")));
    const QByteArray scheduler = QFile::encodeName(path("cupsd.conf"));
    const QByteArray files = QFile::encodeName(path("cups-files.conf"));
    const QByteArray out = QFile::encodeName(path("log/cupsd.out"));
    // With -f cupsd stays in the foreground and keeps the forked pid; if it went into the
    // background, waitpid would report an early end and stop() would signal the wrong process. The
    // pointers stay valid because the byte arrays above outlive the fork.
    const char* const arguments[] = {"cupsd", "-f", "-c", scheduler.constData(), "-s", files.constData(), nullptr};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        *why = QStringLiteral("fork failed");
        return false;
    }
    if (child == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If the parent died before
        // that, the child already has another parent, and this comparison catches it.
        if (getppid() != parent)
            _exit(1);
        const int log = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execv(program.constData(), const_cast<char* const*>(arguments));
        // Reached only when execv fails. The parent then sees an ended child in
        // waitUntilListening() and reports it with the log.
        _exit(127);
    }
    setpgid(child, child); // also here, so that stop() finds the group whichever runs first
    // Set before anything else can fail, so that after a false return from here on stop() or the
    // destructor still ends the child.
    pid_ = child;

    if (!waitUntilListening(why))
        return false;
    const QString lpadmin = systemTool(QStringLiteral("lpadmin"));
    // -E must follow -p: there it enables the queue and lets it accept jobs, while before -p it
    // would ask for encryption. The output path is absolute, so the URI gets its third slash from
    // it, and FileDevice in the configuration permits such a URI.
    const ToolResult add = runTool(lpadmin, {"-p", queue(), "-E", "-v", "file://" + outputPdf(), "-P", kPdfDriver});
    const ToolResult makeDefault = runTool(lpadmin, {"-d", queue()});
    // Both commands have run by now, so the reason holds the reports of both, whichever failed.
    if (!add.succeeded() || !makeDefault.succeeded()) {
        *why = QStringLiteral("lpadmin failed: ") + add.report() + makeDefault.report();
        return false;
    }
    return true;
}

bool CupsScheduler::waitUntilListening(QString* why)
{
    const QByteArray socket = QFile::encodeName(path("cups.sock"));
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        int status = 0;
        // WNOHANG makes this a poll: it returns 0 while cupsd runs. A match means that the child
        // has been reaped, so its pid may be reused and must not be signalled later.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            *why = QStringLiteral("cupsd ended at once:\n") + log();
            return false;
        }
        // A connection that opens is the proof of readiness; nothing is sent over it. Each attempt
        // may take 500 ms, with a pause of 50 ms between attempts, until the 20 seconds are over.
        if (http_t* http = httpConnect2(socket.constData(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 500, nullptr)) {
            httpClose(http);
            return true;
        }
        QThread::msleep(50);
    }
    *why = QStringLiteral("cupsd does not answer on its socket:\n") + log();
    return false;
}

void CupsScheduler::stop()
{
    // Makes a second call harmless, and keeps -1 away from kill, where -pid_ would become 1,
    // another process altogether.
    if (pid_ <= 0)
        return;
    kill(-pid_, SIGTERM);
    QDeadlineTimer deadline(10000);
    // The loop goes on only while waitpid returns 0, that is while the child runs. After 10
    // seconds SIGKILL, which cannot be ignored, makes the blocking waitpid below sure to return.
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        QThread::msleep(20);
    }
    pid_ = -1;
}

QList<CupsJob> CupsScheduler::jobs(bool completedOnly) const
{
    cups_job_t* found = nullptr;
    const QByteArray name = queue().toUtf8();
    // The 0 asks for the jobs of all users, not just this one's. On failure the count is -1, the
    // loop does not run and the list comes back empty, just as for a queue without jobs.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &found, name.constData(), 0,
                                   completedOnly ? CUPS_WHICHJOBS_COMPLETED : CUPS_WHICHJOBS_ALL);
    QList<CupsJob> jobs;
    for (int i = 0; i < count; ++i) {
        const cups_job_t& job = found[i];
        // The IPP states are ordered, with stopped, cancelled, aborted and completed at the end. A
        // job being processed (5) is neither completed nor ended, a cancelled one (7) is ended
        // only, and a completed one (9) is both.
        jobs.append({job.id, QString::fromUtf8(job.title), job.state == IPP_JSTATE_COMPLETED,
                     job.state >= IPP_JSTATE_STOPPED});
    }
    cupsFreeJobs(count, found);
    return jobs;
}
