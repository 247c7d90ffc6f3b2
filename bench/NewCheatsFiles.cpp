/*
 * Builds the content of new cheats files and keeps each under a path made from its kind and size.
 * Record files come from the generator in CollectionGenerator.cpp, in the order drawn; line files
 * are filled here directly. newFilePath ties the two together and writes a file only when its path
 * doesn't exist.
 */
#include "NewCheatsFiles.h"

#include <filesystem>
#include <vector>

#include "CollectionGenerator.h"

namespace zindra::bench {

namespace {

// Games enough for about `bytes` bytes of the format: a sample's size tells
// how many a megabyte holds.
std::string recordsOf(Format format, std::size_t bytes)
{
    const std::size_t sampleGames = 2000;
    const std::size_t sampleBytes = collectionFile(generateGames(sampleGames, Order::Shuffled), format).size();
    // Scales the sample in two parts, which keeps the products small. With a sample of 1,000,000
    // bytes, 2,500,000 bytes give 2 * 2000 + 1000 + 1 = 5001 games; the extra one makes up for
    // rounding down.
    const std::size_t games = bytes / sampleBytes * sampleGames + bytes % sampleBytes * sampleGames / sampleBytes + 1;
    std::string content = collectionFile(generateGames(games, Order::Shuffled), format);
    // Cuts at the last record mark starting at or before bytes. RTF is left whole, as a cut would
    // lose its closing brace, so its size is only approximate.
    if (format == Format::Plain && content.size() > bytes)
        content.resize(content.rfind("-!-\r\n", bytes)); // whole records only
    return content;
}

} // namespace

std::string newFilePathFor(const std::string& dataDir, NewFile kind, std::size_t size)
{
    const std::string n = std::to_string(size);
    switch (kind) {
    case NewFile::Plain:
        return dataDir + "/new/plain-" + n + "MB.txt";
    case NewFile::Rtf:
        return dataDir + "/new/rtf-" + n + "MB.rtf";
    case NewFile::Records:
        return dataDir + "/new/records-" + n + ".txt";
    case NewFile::EmptyLines:
        return dataDir + "/new/lines-" + n + "-empty.txt";
    case NewFile::OneCharacterLines:
        return dataDir + "/new/lines-" + n + "-char.txt";
    }
    return {};
}

std::string newFileContent(NewFile kind, std::size_t size)
{
    switch (kind) {
    case NewFile::Plain:
        // Megabytes to bytes: 1 << 20 is 1,048,576.
        return recordsOf(Format::Plain, size << 20);
    case NewFile::Rtf:
        return recordsOf(Format::Rtf, size << 20);
    case NewFile::Records:
        return collectionFile(generateGames(size, Order::Shuffled), Format::Plain);
    case NewFile::EmptyLines: {
        std::string lines;
        lines.reserve(2 * size);
        for (std::size_t i = 0; i < size; ++i)
            lines += "\r\n";
        return lines;
    }
    case NewFile::OneCharacterLines: {
        std::string lines;
        lines.reserve(3 * size);
        for (std::size_t i = 0; i < size; ++i) {
            lines += char('a' + i % 26);
            lines += "\r\n";
        }
        return lines;
    }
    }
    return {};
}

std::string newFilePath(NewFile kind, std::size_t size)
{
    const std::string path = newFilePathFor(dataDirectory(), kind, size);
    if (!std::filesystem::exists(path))
        writeFile(path, newFileContent(kind, size));
    return path;
}

} // namespace zindra::bench
