/*
 * Forks a child that tries the lock and then sleeps with it, while the parent learns the outcome
 * as one character through a pipe.
 */
#include "support/LockHolder.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using zindra::CollectionLock;

LockHolder::LockHolder(const QString& databasePath)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        CollectionLock lock(databasePath);
        const char state = char('0' + int(lock.state()));
        [[maybe_unused]] const ssize_t n = write(fds[1], &state, 1);
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that dies before writing gives end of file, and
    // state_ stays empty.
    close(fds[1]);
    char state = '?';
    if (read(fds[0], &state, 1) == 1)
        state_ = CollectionLock::State(state - '0');
    close(fds[0]);
}

LockHolder::~LockHolder()
{
    kill();
}

void LockHolder::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Makes a second call, such as the destructor's, do nothing.
    pid_ = -1;
}
