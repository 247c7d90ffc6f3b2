#include "support/ChildProcess.h"

#include <QThreadPool>
#include <csignal>
#include <grp.h>

void prepareFork()
{
    // Waiting for the pool's work to be done also ends its idle threads.
    QThreadPool::globalInstance()->waitForDone();
    std::fflush(nullptr);
}

bool dropRights()
{
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

bool limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}
