#pragma once
// Where the collection lives, and reading a cheats file into lines.
#include <QString>
#include <string>
#include <string_view>

#include "database/TextLines.h"

namespace zindra {

// "cheats.dat" in the given directory (the executable's, passed in by main).
QString databasePath(const QString& executableDir);

// Reads a file: rich text (RTF) when the content is RTF that our reader
// accepts, else plain text in the code page.
// Throws as readFileBytes does.
TextLines readCheatFile(const QString& path);

// The same for content already in memory. Every byte has a character in the
// code page, so content the RTF reader rejects always reads as plain text.
TextLines linesFromContent(std::string_view bytes);

// The whole content of a file, as its bytes: the one way the program reads a
// file. Throws FileOpenError ("Cannot open file <full path>"), also for
// anything in the file's place that is not a regular file (a folder, a FIFO,
// a device, a socket), at once; or LoadStreamError when reading stops part way.
std::string readFileBytes(const QString& path);

} // namespace zindra
