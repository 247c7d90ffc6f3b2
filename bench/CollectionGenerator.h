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
