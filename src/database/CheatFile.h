#pragma once
// Where the collection lives, and reading a cheats file into lines.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "database/TextLines.h"

namespace zindra {

// "cheats.dat" in the given directory (the executable's, passed in by main).
QString databasePath(const QString& executableDir);

// Reads a file: rich text (RTF) when the content is RTF that our reader
// accepts, else plain text in the code page.
// Throws FileOpenError ("Cannot open file <full path>"), also for a folder in
// the file's place, or LoadStreamError when reading stops part way.
TextLines readCheatFile(const QString& path);

// The same for content already in memory. Every byte has a character in the
// code page, so content the RTF reader rejects always reads as plain text.
TextLines linesFromContent(std::string_view bytes);

// The whole content of a file, as its bytes: the one way the program reads a
// file. Throws FileOpenError ("Cannot open file <full path>"), also for a
// folder in the file's place, or LoadStreamError when reading stops part way.
std::string readFileBytes(const QString& path);

// Exactly `length` bytes at `offset` of an open file, into `into`: false when
// the file ends first. Throws LoadStreamError when reading fails.
bool readFileAt(int fd, void* into, std::size_t length, std::uint64_t offset);

} // namespace zindra
