#pragma once
// The public cheat format of one file per game (".cht"): lines of
// `key = "value"`, of which only `cheatN_desc` and `cheatN_code` count.
// Such a file becomes one record of a new cheats file, as the merge reads it.
#include <string>
#include <string_view>

namespace zindra {

// The record of a .cht file's bytes: the line "-!-", the title, then for each
// cheat in ascending N its description as one line and its code on the next
// after four spaces, each left out where it is empty; every line ends with
// '\n'. Empty when the file holds no description and no code.
//
// A value is the text between the first '"' after the '=' and the last '"'
// of its line, with the spaces at its ends removed; lines end at LF or CR LF;
// any other key is ignored, and of a key given twice the last counts. The
// file is UTF-8 (a byte-order mark skipped), or, when it is not valid UTF-8,
// Windows-1252 throughout. The title is UTF-8.
std::string chtRecord(std::string_view bytes, std::string_view title);

} // namespace zindra
