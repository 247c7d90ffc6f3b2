#include "support/ChildProcess.h"

#include <csignal>

bool dropRights()
{
    return setgid(65534) == 0 && setuid(65534) == 0;
}

bool limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}
