#include "database/FileIdentity.h"

#include <QHash>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zindra {
namespace {

// The digest is taken block by block, each block's hash seeding the next, so
// that a file can be digested again through a small buffer. Qt's hash of a
// memory block runs at memory speed where the processor has AES instructions.
constexpr std::size_t kBlock = std::size_t(1) << 20;
constexpr std::uint64_t kSeed = 0x5a696e6472614964; // any value but 0

std::uint64_t addBlock(std::uint64_t digest, const char* data, std::size_t size)
{
    return qHashBits(data, size, size_t(digest));
}

std::uint64_t digestOf(std::string_view content)
{
    std::uint64_t digest = kSeed;
    for (std::size_t at = 0; at < content.size(); at += kBlock)
        digest = addBlock(digest, content.data() + at, std::min(kBlock, content.size() - at));
    return digest;
}

bool sameStatus(const struct stat& now, const FileIdentity& expected)
{
    return S_ISREG(now.st_mode) && now.st_dev == expected.device && now.st_ino == expected.inode
           && now.st_size == expected.size && now.st_mtim.tv_sec == expected.modifiedSeconds
           && now.st_mtim.tv_nsec == expected.modifiedNanoseconds;
}

// Reads up to `size` bytes at `offset`, as many as the file has.
std::size_t readAt(int fd, char* buffer, std::size_t size, off_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, offset + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    return got;
}

} // namespace

FileIdentity identityOf(int fd, std::string_view content)
{
    struct stat status {};
    FileIdentity identity;
    if (::fstat(fd, &status) != 0)
        return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    // What was read, not what the file says now: a file that grew while it
    // was read then no longer matches.
    identity.size = std::int64_t(content.size());
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    identity.digest = digestOf(content);
    return identity;
}

bool hasIdentity(int fd, const FileIdentity& expected)
{
    struct stat before {};
    if (!expected.exists || ::fstat(fd, &before) != 0 || !sameStatus(before, expected))
        return false;
    const auto buffer = std::make_unique<char[]>(kBlock);
    std::uint64_t digest = kSeed;
    std::int64_t total = 0;
    for (;;) {
        const std::size_t got = readAt(fd, buffer.get(), kBlock, off_t(total));
        if (got == 0)
            break;
        digest = addBlock(digest, buffer.get(), got);
        total += std::int64_t(got);
        if (got < kBlock)
            break;
    }
    // Written to while it was read: not the file that was read either.
    struct stat after {};
    return total == expected.size && digest == expected.digest && ::fstat(fd, &after) == 0
           && sameStatus(after, expected);
}

} // namespace zindra
