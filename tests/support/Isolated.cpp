#include "support/Isolated.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

QString isolated(const Check& check, unsigned seconds)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(seconds);
        if (!kSanitized) {
            // The cap is on the memory the child can write (RLIMIT_DATA), not
            // on its address space: every thread's heap reserves address
            // space it may never use, so a cap on that fails on a machine
            // with more cores.
            rlimit current{};
            getrlimit(RLIMIT_DATA, &current);
            QFile status("/proc/self/statm");
            status.open(QIODevice::ReadOnly);
            const rlim_t pages = status.readAll().split(' ').value(5).toULongLong();
            const rlim_t cap = pages * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(2) << 30);
            const rlimit limit{std::min(cap, current.rlim_max), current.rlim_max};
            setrlimit(RLIMIT_DATA, &limit);
        }
        QByteArray result;
        try {
            result = check().toUtf8();
        } catch (const std::bad_alloc&) {
            result = "ran out of memory (std::bad_alloc)";
        } catch (const std::exception& e) {
            result = QByteArray("unexpected exception: ") + e.what();
        }
        for (qsizetype done = 0; done < result.size();) {
            const ssize_t n = write(channel[1], result.constData() + done, std::size_t(result.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        _exit(0);
    }
    close(channel[1]);
    QByteArray result;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status) == SIGALRM ? QString("still running after %1 s: a hang").arg(seconds)
                                           : QString("killed by signal %1").arg(WTERMSIG(status));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QString("exited with status %1").arg(WEXITSTATUS(status));
    return QString::fromUtf8(result);
}
