#pragma once
// The written form of the collection: for each entry "-!-" and then its lines,
// every line ended by CR LF. Nothing before the first record. In Windows-1252
// when every character fits, as the collection has always been written; else
// the whole file in UTF-8 after a byte-order mark, which reads back as the
// same entries.
#include <QString>
#include <span>
#include <string>

#include "database/CheatEntry.h"
#include "database/CollectionLock.h"
#include "database/FileIdentity.h"

namespace zindra {

// Builds the whole file in memory. Throws InvalidEntryError, naming the entry
// and the line, for an entry that would not read back as it is: a line after
// the first holding the marker, or a line break in a line; or, naming every
// entry that holds some, bytes that are no UTF-8 text.
std::string writtenForm(std::span<const CheatEntry* const> entries);
std::string writtenForm(std::span<const CheatEntry> entries);

// Replaces the file atomically: the old collection survives any failure, and
// a successful save keeps it as cheats.dat.1 (see BackupRotation). Takes the
// collection's lock for the time of the save.
// Throws InvalidEntryError, FileCreateError, StreamWriteError, or
// CollectionBusyError while an update holds the lock.
void writeCheatFile(const QString& path, std::span<const CheatEntry* const> entries);

// The same for an update that holds `lock` (or could not take it: it is tried
// again) and read the collection as `readAs`. Throws CollectionChangedError,
// writing nothing, when the file is no longer that one. Returns the identity
// of the file written, what the update holds from then on.
FileIdentity writeCheatFile(const QString& path, std::span<const CheatEntry* const> entries, CollectionLock& lock,
                            const FileIdentity& readAs);

} // namespace zindra
