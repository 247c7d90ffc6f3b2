#pragma once
// Replacing the collection on disk, in one order that keeps cheats.dat the
// old or the new collection whole at every instant, keeps the old one as a
// backup (BackupRotation), and, for an update, replaces only the file that
// the update read:
//   1. the collection's lock (CollectionLock), for the whole sequence;
//   2. what an earlier, stopped save left is finished;
//   3. the new bytes go to a new file beside the old one, piece by piece,
//      synced to the disk;
//   4. the file in place is checked against what was read (FileIdentity);
//   5. it is kept under the pending backup name, and that name checked to be
//      the file just checked;
//   6. the new file is renamed over the old one: the save is done;
//   7. the backups move down one place.
// A failure up to 6 leaves the collection and its backups as they were.
//
// Other Zindra processes cannot come between 4 and 6: they need the lock to
// save. A program that does not take it (an editor, a copy) can: POSIX has no
// rename that replaces only a given file. Step 5 narrows that to the moment
// between linking the old file (5) and renaming over it (6), two system calls
// in a row; the file of such a program would be replaced then. Its writes into
// the old file itself, up to step 6, are not lost: they are in the backup.
#include <QString>
#include <functional>
#include <string_view>

#include "database/FileIdentity.h"

namespace zindra {

class CollectionLock;

// The new collection's bytes: calls put for each piece of them, in order.
// Pieces keep the whole collection from being held twice in memory.
using CollectionBytes = std::function<void(const std::function<void(std::string_view)>& put)>;

// Throws FileCreateError or StreamWriteError when the new file cannot be made
// or written, CollectionBusyError when another update holds the lock, and,
// with `readAs`, CollectionChangedError when the file in place is no longer
// the one read. `lock` is taken again if it is not held.
// With `readAs`, returns the identity of the file written: the collection the
// update holds from then on.
FileIdentity replaceCollection(const QString& path, const CollectionBytes& bytes, CollectionLock& lock,
                               const FileIdentity* readAs);

} // namespace zindra
