// Writes the benchmark collections: gen [--shuffled] GAMES... | gen --big-entry | gen --new-files MB...
// Each goes to <data>/plain-<GAMES>/cheats.dat and <data>/rtf-<GAMES>/cheats.dat
// (data: $ZINDRA_BENCH_DATA, else bench/data), made anew every time;
// --big-entry writes <data>/big-entry/cheats.dat (CollectionGenerator.h).
// gen --new-files MB... writes new cheats files of about MB megabytes, plain
// and RTF, the files of 2,000,000 lines and one of 30,000 records, to
// <data>/new/ (NewCheatsFiles.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "CollectionGenerator.h"
#include "NewCheatsFiles.h"

using namespace zindra::bench;

// All arguments are read before anything is written, so options may stand before or after the
// numbers. Returns 2 for a bad command line, 1 when an exception ends the work, else 0.
int main(int argc, char** argv)
{
    Order order = Order::Sorted;
    bool newFiles = false;
    // Game counts, or megabytes when --new-files is given anywhere on the line.
    std::vector<std::size_t> sizes;
    bool bigEntry = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--big-entry") == 0) {
            bigEntry = true;
            continue;
        }
        if (std::strcmp(argv[i], "--shuffled") == 0) {
            order = Order::Shuffled;
            continue;
        }
        if (std::strcmp(argv[i], "--new-files") == 0) {
            newFiles = true;
            continue;
        }
        char* end = nullptr;
        const unsigned long long games = std::strtoull(argv[i], &end, 10);
        // The whole argument must be a number above zero: "12x" stops at the x, while "abc" and an
        // unknown option give 0, and all end in the usage text.
        if (!end || *end || games == 0) {
            std::fprintf(stderr, "usage: %s [--shuffled] GAMES... | --big-entry | --new-files MB...\n", argv[0]);
            return 2;
        }
        sizes.push_back(std::size_t(games));
    }
    // Only --big-entry can do without a number.
    if (sizes.empty() && !bigEntry) {
        std::fprintf(stderr, "usage: %s [--shuffled] GAMES... | --big-entry | --new-files MB...\n", argv[0]);
        return 2;
    }
    try {
        const std::string dir = dataDirectory();
        // Does not return afterwards, so the big entry can be combined with either of the other
        // modes.
        if (bigEntry) {
            const std::string path = bigEntryCollectionPathFor(dir);
            const std::string content = collectionFile(bigEntryGames(), Format::Plain);
            writeFile(path, content);
            std::printf("%s\t%zu\n", path.c_str(), content.size());
        }
        if (newFiles) {
            std::vector<std::pair<NewFile, std::size_t>> files;
            // Sizes 5 and 20 give four files here, plain and RTF of each, and seven with the three
            // fixed ones below.
            for (const std::size_t megabytes : sizes)
                files.insert(files.end(), {{NewFile::Plain, megabytes}, {NewFile::Rtf, megabytes}});
            files.insert(files.end(), {{NewFile::EmptyLines, 2'000'000}, {NewFile::OneCharacterLines, 2'000'000},
                                       {NewFile::Records, 30'000}});
            // The unit of size depends on kind: megabytes, lines or records.
            for (const auto& [kind, size] : files) {
                const std::string path = newFilePathFor(dir, kind, size);
                const std::string content = newFileContent(kind, size);
                writeFile(path, content);
                std::printf("%s\t%zu\n", path.c_str(), content.size());
            }
            // Leaves before the loop below, which would take the megabytes for game counts.
            return 0;
        }
        for (const std::size_t count : sizes) {
            // Generated once per count, so the plain and the RTF collection hold the same games.
            const std::vector<GeneratedGame> games = generateGames(count, order);
            for (const Format format : {Format::Plain, Format::Rtf}) {
                const std::string path = collectionPathFor(dir, count, format, order);
                const std::string content = collectionFile(games, format);
                writeFile(path, content);
                std::printf("%s\t%zu\n", path.c_str(), content.size());
            }
        }
    } catch (const std::exception& e) {
        // The first exception ends the run; files already listed on stdout were written before it.
        std::fprintf(stderr, "gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
