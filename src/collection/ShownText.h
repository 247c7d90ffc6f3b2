#pragma once
// How much of a long line is laid out on screen. Qt's text layout gives out
// on a paragraph of a few hundred million characters, and is slow long before
// that, so a long line is shown cut after its first characters, with a mark.
// What is copied, printed and saved is always the whole line.
#include <QString>
#include <cstddef>
#include <string_view>

// A list's caption and its hint: more than any list is wide.
inline constexpr std::size_t kShownTitleCharacters = 4096;
// A line in an entry's pane: more than any line of a real collection holds.
inline constexpr std::size_t kShownLineCharacters = 65536;

// The UTF-8 text as shown: whole, or its first `characters` characters
// followed by "…" when it has more; cut, when given, tells which.
QString shownText(std::string_view utf8, std::size_t characters, bool* cut = nullptr);
