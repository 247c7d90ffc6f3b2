#pragma once
// The collections that saves replaced, beside the collection itself:
// cheats.dat.1 the latest, then cheats.dat.2 and cheats.dat.3, the oldest
// kept. They cost no copy: each is the replaced file itself under a new name.
//
// A save keeps the file it replaces in two moves around the replacement:
//  - before: keepCurrent() gives the file a second name, the pending
//    "cheats.dat.0" (a hard link: the same file);
//  - after: shift() moves each backup one place down, from the first free
//    place (when .1 to .3 are all taken, .3 is the one overwritten), and the
//    pending one into .1.
// So until the new collection is in place nothing is moved, and a failed or
// stopped save leaves the backups as they were (at most a pending name more,
// for the same file as cheats.dat). Stopped during the shift, the pending
// name holds the replaced collection and one place below it is free; the
// next save finishes that shift first, with finishInterrupted().
#include <QString>

namespace zindra {

class BackupRotation {
public:
    static constexpr int kKept = 3;

    // databaseFile: the collection's file itself, symbolic links resolved.
    explicit BackupRotation(const QString& databaseFile);

    // "cheats.dat.N"; N = 0 is the pending name.
    QString backupPath(int n) const;

    // Completes what a stopped save left. Throws FileCreateError when it
    // cannot clear the pending name.
    void finishInterrupted();

    // Names the current file as pending. False when there is nothing to keep
    // (no file yet) or the file system has no hard links (then no save keeps
    // anything there). Throws FileCreateError for any other failure.
    bool keepCurrent();

    // Removes the pending name after a save that did not replace the file.
    void abandon() noexcept;

    // After the new collection has replaced the kept one. A step that fails
    // leaves the rest for the next save.
    void shift() noexcept;

private:
    bool exists(int n) const;

    QString databaseFile_;
};

} // namespace zindra
