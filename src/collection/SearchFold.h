#pragma once
// The form in which the search compares text, so that case and accents never
// matter: "Élite" and "elite", "Ça Va" and "ca va", "Straße" and "strasse",
// "Œuvre" and "oeuvre" fold alike.
//
// Every character folds on its own, so the fold of a text is the folds of its
// characters one after another and a hit in the folded text leads back to
// the characters it came from. A character folds to:
// - a single space when it is white space or a control character: those
//   separate the words of a query and never match by themselves;
// - else its compatibility decomposition, case-folded (ICU's NFKC_Casefold:
//   "ß" and "ẞ" become "ss", "ﬁ" "fi", a soft hyphen nothing), taken apart
//   into base letters and marks, without the marks ("é" is "e", "İ" is "i");
// - and then, for letters that no decomposition takes apart but that readers
//   type as plain letters, those: "æ" is "ae", "œ" "oe", "ø" "o", "đ" "d",
//   "ł" "l", "ħ" "h", "ı" "i"; typographic quotes become the keyboard's:
//   ‘ ’ ‚ ‛ ′ are "'", “ ” „ ‟ are '"'.
// Bytes that are not UTF-8 are kept as they are.
#include <cstddef>
#include <string>
#include <string_view>

namespace zindra::search {

// Appends the fold of utf8 to out.
void appendFolded(std::string& out, std::string_view utf8);
std::string folded(std::string_view utf8);

// How many bytes the fold of utf8 takes, to size a buffer once.
std::size_t foldedSize(std::string_view utf8);
// Writes the fold of utf8 at out, which has room for foldedSize(utf8) bytes;
// returns the end of what it wrote.
char* foldInto(char* out, std::string_view utf8);

// The fold of one character (a Unicode scalar value). The view lives as long
// as the program, or for characters past U+FFFF until scratch changes.
std::string_view foldedCharacter(char32_t c, std::string& scratch);

} // namespace zindra::search
