#pragma once
// New cheats files for the update window's lower pane, made from the same
// fixed seed as the collections: records of generated games ("-!-", title,
// body) in plain text (Windows-1252, CR LF) or RTF, cut to a size in
// megabytes, or of a number of records; and files of 2,000,000 lines, empty
// or of one character.
#include <cstddef>
#include <string>

namespace zindra::bench {

enum class NewFile { Plain, Rtf, Records, EmptyLines, OneCharacterLines };

// <data>/new/<plain|rtf>-<MB>MB.<txt|rtf>, records-<N>.txt,
// lines-<N>-empty.txt, lines-<N>-char.txt.
std::string newFilePathFor(const std::string& dataDir, NewFile kind, std::size_t megabytesOrLines);
// The file's content: records up to about that many megabytes (plain: whole
// records within the size), that many records (plain), or that many lines
// (CR LF).
std::string newFileContent(NewFile kind, std::size_t megabytesOrLines);
// The file at its path in dataDirectory(), made on first use and kept.
std::string newFilePath(NewFile kind, std::size_t megabytesOrLines);

} // namespace zindra::bench
