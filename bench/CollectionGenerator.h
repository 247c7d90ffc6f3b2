#pragma once
// Realistic cheat collections for the benchmarks, made from a fixed seed so
// that every run measures the same bytes: titles of one to six words with
// numbers and accents, bodies of 0 to 40 lines with some blank and some long
// lines. Written as plain text (Windows-1252, CR LF) or as RTF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zindra::bench {

enum class Format { Plain, Rtf };
enum class Order { Sorted, Shuffled };

struct GeneratedGame {
    std::string title;              // UTF-8
    std::vector<std::string> body;  // UTF-8, without the title line
};

// The games of a collection of `games` games. Sorted: in title order, as the
// program saves them (root collation, as under C/POSIX); Shuffled: in the
// order they were made up. The same arguments give the same games.
std::vector<GeneratedGame> generateGames(std::size_t games, Order order = Order::Sorted);

// The file content of those games: "-!-", the title, the body, line by line.
std::string collectionFile(const std::vector<GeneratedGame>& games, Format format);

// One game with a body of about `bytes` bytes of text, for rendering a big entry.
GeneratedGame bigGame(std::size_t bytes);

// A collection with entries as big as the biggest of real ones, the codes of
// a game for a cheat cartridge: kBigEntryLines short lines, about 1.1 MB, in
// groups of a description naming kBigEntryWord (more than kBigEntryHits
// times) and its codes. Two such games lie next to each other in title order,
// among small games: kBigEntryTitles[0] and [1], and after them
// kBigEntryTitles[2], a small game whose title has the word too. So the word
// typed shows those three games by title and in the text, and each big entry
// holds the most occurrences a pane highlights.
inline constexpr std::size_t kBigEntryLines = 62'000;
inline constexpr std::size_t kBigEntryHits = 10'000;
inline constexpr const char* kBigEntryWord = "soldato";
inline constexpr const char* kBigEntryTitles[] = {"Soldato Antico 64", "Soldato Antico 64 II", "Soldato Semplice"};
std::vector<GeneratedGame> bigEntryGames();
// Its cheats.dat, plain text, in <data>/big-entry; made on first use and kept.
std::string bigEntryCollectionPath();
// The same path without making the file.
std::string bigEntryCollectionPathFor(const std::string& dataDir);

// Where the benchmarks keep their files: $ZINDRA_BENCH_DATA, else bench/data.
std::string dataDirectory();
// The collection's cheats.dat in its own folder of dataDirectory(), so that a
// window can be pointed at the folder: <data>/<plain|rtf>-<games>[-shuffled]/cheats.dat.
// Made on first use and kept.
std::string collectionPath(std::size_t games, Format format, Order order = Order::Sorted);
// The same path without making the file.
std::string collectionPathFor(const std::string& dataDir, std::size_t games, Format format, Order order);
// Writes content to path, making its folder.
void writeFile(const std::string& path, const std::string& content);

} // namespace zindra::bench
