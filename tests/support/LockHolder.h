#pragma once
// Another process that holds a collection's lock, as another copy of the
// program with its update window open does, until it is killed.
#include <QString>
#include <optional>
#include <sys/types.h>

#include "database/CollectionLock.h"

class LockHolder {
public:
    // Returns once the other process has tried to take the lock.
    explicit LockHolder(const QString& databasePath);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return state_ == zindra::CollectionLock::State::Held; }
    // Kills it with SIGKILL, as a crash would end it, and waits for its end.
    void kill();

private:
    pid_t pid_ = -1;
    std::optional<zindra::CollectionLock::State> state_;
};
