#include "database/ReadableFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/Errors.h"
#include "database/LargePages.h"

namespace zindra {

ReadableFile::ReadableFile(const QString& path)
    // Opened without blocking, since opening a FIFO that has no writer would
    // wait for one; the flag changes nothing for a regular file.
    : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
    // Only a regular file has an end: anything else fails here like a
    // missing file.
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd_ >= 0)
            ::close(fd_);
        throw FileOpenError(QFileInfo(path).absoluteFilePath().toStdString());
    }
    size_ = std::uint64_t(std::max<off_t>(status.st_size, 0));
}

ReadableFile::~ReadableFile()
{
    ::close(fd_);
}

TextBytes ReadableFile::readAll(FileIdentity* identity) const
{
    // Read on to the end, past the size if need be. Room is reserved for
    // decoding the code page in place: memory that is reserved but never
    // written costs nothing.
    const auto expected = std::size_t(size_);
    TextBytes bytes;
    bytes.reserve(expected + expected / 4 + 1);
    adviseLargePages(bytes);
    bytes.resize(expected + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const std::size_t got = readUpTo(fd_, bytes.data() + used, bytes.size() - used, used);
        used += got;
        if (used < bytes.size())
            break;
    }
    bytes.resize(used);
    if (identity)
        *identity = identityOf(fd_, std::string_view(bytes.data(), bytes.size()));
    return bytes;
}

std::size_t readUpTo(int fd, char* into, std::size_t length, std::uint64_t offset)
{
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, into + got, length - got, off_t(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw LoadStreamError();
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return got;
}

bool readFileAt(int fd, void* into, std::size_t length, std::uint64_t offset)
{
    return readUpTo(fd, static_cast<char*>(into), length, offset) == length;
}

bool sizeUnchanged(int fd, std::uint64_t size) noexcept
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && std::uint64_t(status.st_size) == size;
}

} // namespace zindra
