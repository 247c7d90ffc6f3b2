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
// Throws FileOpenError ("Cannot open file <full path>"), also for a folder in
// the file's place, or LoadStreamError when reading stops part way.
TextLines readCheatFile(const QString& path);

// The same for content already in memory. Every byte has a character in the
// code page, so content the RTF reader rejects always reads as plain text.
TextLines linesFromContent(std::string_view bytes);

// The decoded text of a file (UTF-8, paragraphs ended by '\n'), and whether it
// was read as rich text. Used where the text is shown rather than scanned.
struct LoadedText {
    std::string text;
    bool rich = false;
};
LoadedText loadText(const QString& path);

} // namespace zindra
