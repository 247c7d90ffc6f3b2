#pragma once
// Opening a file to read it: the one place that decides what the program
// will read, for every way of reading a file.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/FileIdentity.h"
#include "database/SharedLines.h"

namespace zindra {

// A regular file open for reading, closed when this goes.
class ReadableFile {
public:
    // Throws FileOpenError ("Cannot open file <full path>") when there is no
    // file to open, and, at once, for anything in the file's place that is
    // not a regular file (a folder, a FIFO, a device, a socket). A link is
    // followed.
    explicit ReadableFile(const QString& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    int fd() const noexcept { return fd_; }
    // The size the file had when it was opened: a hint only (files in /proc
    // report 0).
    std::uint64_t sizeWhenOpened() const noexcept { return size_; }

    // Every byte from the start to the end, however long the file turns out
    // to be. Throws LoadStreamError when reading stops part way. With
    // `identity`, also tells which file and which content were read.
    TextBytes readAll(FileIdentity* identity = nullptr) const;

private:
    int fd_;
    std::uint64_t size_ = 0;
};

// Up to `length` bytes at `offset` of an open file into `into`, fewer only
// where the file ends. Throws LoadStreamError when reading fails.
std::size_t readUpTo(int fd, char* into, std::size_t length, std::uint64_t offset);

// Exactly `length` bytes at `offset` of an open file, into `into`: false when
// the file ends first. Throws LoadStreamError when reading fails.
bool readFileAt(int fd, void* into, std::size_t length, std::uint64_t offset);

// Whether an open file still has the size it had when its reading began: a
// reader that sees it changed reads the file again as a whole.
bool sizeUnchanged(int fd, std::uint64_t size) noexcept;

} // namespace zindra
