#pragma once
// The written form of the collection: for each entry "-!-" and then its lines,
// every line ended by CR LF, in Windows-1252. Nothing before the first record.
#include <QString>
#include <span>
#include <string>

#include "database/CheatEntry.h"

namespace zindra {

// Builds the whole file in memory. Throws InvalidEntryError, naming the entry
// and the line, for an entry that would not read back as it is.
std::string writtenForm(std::span<const CheatEntry* const> entries);
std::string writtenForm(std::span<const CheatEntry> entries);

// Replaces the file atomically: the old collection survives any failure.
// Throws InvalidEntryError, FileCreateError or StreamWriteError.
void writeCheatFile(const QString& path, std::span<const CheatEntry* const> entries);

} // namespace zindra
