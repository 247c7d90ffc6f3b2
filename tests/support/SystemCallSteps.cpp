/*
 * Runs a piece of work in a child whose file-changing system calls are stopped by a seccomp filter
 * and handed to a supervisor thread in that same child. The supervisor works out which paths a
 * call names, writes a line to a pipe when one lies in the folder, and then either lets the call
 * go on or kills the process. The parent reads the lines from the pipe as the list of steps. The
 * supervisor must exist before the filter is installed, and the filter before the work begins.
 */
#include "support/SystemCallSteps.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// A call added here also needs its name in nameOf() and, unless its first argument is a
// descriptor, its own case in describe().
constexpr int kWatched[] = {
    __NR_open, __NR_openat, __NR_creat, __NR_write, __NR_pwrite64, __NR_writev, __NR_fsync, __NR_fdatasync,
    __NR_flock, __NR_ftruncate, __NR_link, __NR_linkat, __NR_rename, __NR_renameat, __NR_renameat2, __NR_unlink,
    __NR_unlinkat,
};

const char* nameOf(long nr)
{
    switch (nr) {
    case __NR_open: return "open";
    case __NR_openat: return "openat";
    case __NR_creat: return "creat";
    case __NR_write: return "write";
    case __NR_pwrite64: return "pwrite64";
    case __NR_writev: return "writev";
    case __NR_fsync: return "fsync";
    case __NR_fdatasync: return "fdatasync";
    case __NR_flock: return "flock";
    case __NR_ftruncate: return "ftruncate";
    case __NR_link: return "link";
    case __NR_linkat: return "linkat";
    case __NR_rename: return "rename";
    case __NR_renameat: return "renameat";
    case __NR_renameat2: return "renameat2";
    case __NR_unlink: return "unlink";
    case __NR_unlinkat: return "unlinkat";
    default: return "?";
    }
}

// Where an open descriptor leads.
QString fdTarget(long fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    // readlink() writes no closing zero, so the length must be passed on.
    return length > 0 ? QString::fromLocal8Bit(target, length) : QString();
}

// The path an argument names: the call's own memory, since the supervisor
// shares the process with the thread that made it (stopped meanwhile).
QString pathAt(long dirfd, std::uint64_t pointer)
{
    const QString name = QString::fromLocal8Bit(reinterpret_cast<const char*>(pointer));
    if (name.startsWith('/') || dirfd == AT_FDCWD)
        return QDir::cleanPath(QDir::current().absoluteFilePath(name));
    return QDir::cleanPath(fdTarget(dirfd) + "/" + name);
}

// The step's text when the call touches the folder, else an empty string.
QString describe(const seccomp_data& call, const QString& folder)
{
    const auto& a = call.args;
    QStringList paths;
    switch (call.nr) {
    case __NR_open: case __NR_creat: case __NR_unlink:
        paths << pathAt(AT_FDCWD, a[0]);
        break;
    case __NR_openat: case __NR_unlinkat:
        // Arguments come as 64-bit values but a descriptor is an int: AT_FDCWD may arrive as
        // 4294967196, and the cast to int makes it -100 again.
        paths << pathAt(long(int(a[0])), a[1]);
        break;
    case __NR_link: case __NR_rename:
        paths << pathAt(AT_FDCWD, a[0]) << pathAt(AT_FDCWD, a[1]);
        break;
    case __NR_linkat: case __NR_renameat: case __NR_renameat2:
        // linkat(fd, "", ..., AT_EMPTY_PATH) names the open file itself.
        paths << (*reinterpret_cast<const char*>(a[1]) ? pathAt(long(int(a[0])), a[1]) : fdTarget(long(int(a[0]))))
              << pathAt(long(int(a[2])), a[3]);
        break;
    default: // calls on a descriptor
        paths << fdTarget(long(int(a[0])));
    }
    bool touches = false;
    for (QString& path : paths) {
        // The folder itself: where an unnamed new file is made (O_TMPFILE).
        if (path == folder) {
            touches = true;
            path = ".";
        } else if (path.startsWith(folder + "/")) {
            // For the folder /tmp/a, /tmp/a/cheats.dat becomes cheats.dat, while /tmp/ab/x is left
            // out because of the added slash. In a rename, a path outside the folder stays whole.
            touches = true;
            path = path.mid(folder.size() + 1);
        }
    }
    return touches ? QString(nameOf(call.nr)) + " " + paths.join(" > ") : QString();
}

// Returns the listener's descriptor, or -1 when the system refuses. The filter covers the calling
// thread and the threads and processes it starts later, not threads that already run.
int installFilter()
{
    std::vector<sock_filter> f;
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (int nr : kWatched) {
        // On a match the jump is 0 and the next instruction hands the call to the supervisor;
        // otherwise 1 skips it to the next comparison.
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(nr), 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    // Without this, the kernel refuses a filter from a process that lacks privileges.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    return int(syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// Answers the stopped calls of this process: lets each one go on, except the
// step to kill at. Runs on a thread that the filter does not cover.
void supervise(int listener, const QString& folder, int killAt, int report)
{
    int step = 0;
    for (;;) {
        seccomp_notif call;
        // The kernel rejects a notification buffer that is not all zero.
        std::memset(&call, 0, sizeof call);
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
            // A signal interrupted the wait, or the stopped call was gone before it could be
            // fetched; neither ends the supervision.
            if (errno == EINTR || errno == ENOENT)
                continue;
            return;
        }
        const QString text = describe(call.data, folder);
        if (!text.isEmpty()) {
            const QByteArray line = text.toUtf8() + "\n";
            // Written before the kill, so the step killed at is the last one in the list.
            [[maybe_unused]] const ssize_t written = ::write(report, line.constData(), std::size_t(line.size()));
            // Steps count from 1, so killAt = 0 never matches. The call is still unanswered here
            // and has therefore done nothing.
            if (++step == killAt)
                kill(getpid(), SIGKILL);
        }
        seccomp_notif_resp answer;
        std::memset(&answer, 0, sizeof answer);
        answer.id = call.id;
        // Tells the kernel to carry out the call itself, with its own arguments.
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
}

} // namespace

StepRun runSteps(const QString& folder, int killAt, const std::function<int()>& body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {false, {}, {}};
    // Links in /proc/self/fd give resolved paths, so the folder must be compared in its resolved
    // form too.
    const QString realFolder = QDir(folder).canonicalPath();
    const ChildEnd end = inChild([&] {
        close(pipeFds[0]);
        // -2 means not installed yet, which keeps it apart from the -1 of a failure.
        std::atomic<int> listener{-2};
        // The thread is made before the filter, so its own calls run free.
        std::thread supervisor([&] {
            while (listener.load() == -2)
                std::this_thread::yield();
            if (listener.load() >= 0)
                supervise(listener.load(), realFolder, killAt, pipeFds[1]);
        });
        supervisor.detach();
        const int fd = installFilter();
        listener.store(fd);
        // 30 is kept for a refused filter, so body must not return it.
        if (fd < 0)
            return 30;
        return body();
    });
    // The read below ends only when no write end is left open, and the parent's is one of them.
    close(pipeFds[1]);
    StepRun run;
    run.end = end;
    run.supported = !(end.exited && end.code == 30);
    QFile report;
    if (report.open(pipeFds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        run.steps = QString::fromUtf8(report.readAll()).split('\n', Qt::SkipEmptyParts);
    return run;
}
