#pragma once
// Running a piece of a test in a child process, so that what it does to its
// own process (lower limits, fewer rights, a kill) stays there.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildEnd {
    bool exited = false;
    int code = -1; // the exit status, -1 when the child did not exit
    int signal = 0;
};

// Ends the threads that the child would need but not have: a child has only
// the thread that forked it, and Qt's thread pool (which paints large areas)
// would hand work to threads that are not there and wait for ever.
void prepareFork();

// Runs body (returning an exit status) in a child and waits for it. What the
// child printed (a failed check's message) is flushed before it exits.
template <typename Body>
ChildEnd inChild(Body body)
{
    prepareFork();
    const pid_t child = fork();
    if (child == 0) {
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// Becomes nobody, in no group of root's: root reads and writes anything, so a
// test of a file or a folder out of reach gives its rights up first.
bool dropRights();

// No file may grow beyond bytes: a full disk, as writes see it. A write past
// the limit fails instead of raising SIGXFSZ.
bool limitFileSize(rlim_t bytes);
