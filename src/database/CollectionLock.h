#pragma once
// The right to replace a collection: at most one holder at a time, across
// processes and within one. It is a kernel lock (flock) on a small file
// beside the collection, "cheats.dat.lock", so it ends with the process that
// holds it, however that process ends: a crash never leaves the collection
// locked. The lock file is removed on release.
#include <QString>

namespace zindra {

class CollectionLock {
public:
    enum class State {
        Held,
        // Another holder has it, in this process or another.
        HeldElsewhere,
        // The folder takes no lock file (not writable, or no locks on its file
        // system). Such a folder does not take a new collection either, so
        // nothing can be saved there that the lock would have to keep out.
        Unavailable,
    };

    // Tries once and never waits.
    explicit CollectionLock(const QString& databasePath);
    // Releases the lock (if held): the next one may take it at once.
    ~CollectionLock();
    CollectionLock(const CollectionLock&) = delete;
    CollectionLock& operator=(const CollectionLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Tries again, when not held.
    State retry();

    static QString lockPath(const QString& databasePath);

    // Throws CollectionBusyError, naming the collection, when another holder
    // has the lock. An unavailable lock is no error (see State).
    void throwIfHeldElsewhere() const;

private:
    State take();

    QString databasePath_;
    int fd_ = -1;
    State state_ = State::Unavailable;
};

} // namespace zindra
