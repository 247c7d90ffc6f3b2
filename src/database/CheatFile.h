#pragma once
// Where the collection lives, and reading a cheats file into lines.
#include <QString>
#include <string>
#include <string_view>

#include "database/FileIdentity.h"
#include "database/RtfDocument.h"
#include "database/TextLines.h"

namespace zindra {

// "cheats.dat" in the given directory (the executable's, passed in by main).
QString databasePath(const QString& executableDir);

// Reads a file: rich text (RTF) when the content is RTF, else plain text in
// the code page; a file that starts with a byte-order mark is Unicode text in
// the encoding the mark names, RTF or plain (see FileContent).
// Throws as readFileBytes does. With `identity`, also tells which file and
// which content were read, so that a save can refuse to replace anything else.
TextLines readCheatFile(const QString& path, FileIdentity* identity = nullptr);

// The same for content already in memory.
TextLines linesFromContent(std::string_view bytes);

// A file's content, ready for the RTF reader or for reading as plain text.
struct FileContent {
    TextBytes bytes;
    // In which encoding bytes 0x80-0xFF are: the code page, or UTF-8.
    rtf::RawBytes encoding = rtf::RawBytes::CodePage;

    std::string_view view() const noexcept { return {bytes.data(), bytes.size()}; }
};
// Unicode text, a file that starts with a byte-order mark (UTF-8, UTF-16 or
// UTF-32, either byte order), becomes UTF-8 without the mark; what cannot be
// decoded becomes U+FFFD. Any other file stays as it is, in the code page,
// byte for byte.
FileContent fileContent(TextBytes bytes);
// The content read as plain text, in UTF-8.
TextBytes plainText(FileContent content);

// The whole content of a file, as its bytes. Throws FileOpenError ("Cannot
// open file <full path>"), also for anything in the file's place that is not
// a regular file (a folder, a FIFO, a device, a socket), at once; or
// LoadStreamError when reading stops part way (see ReadableFile). With
// `identity`, also tells which file and which content were read.
TextBytes readFileBytes(const QString& path, FileIdentity* identity = nullptr);

} // namespace zindra
