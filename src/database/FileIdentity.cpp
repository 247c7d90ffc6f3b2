/*
 * Captures the state of an open file as its fstat fields plus a digest of its bytes, and later
 * tells whether the file still has that state. Content reaches the digest either as loose bytes,
 * buffered until a block is full, or as block hashes made elsewhere; both end in addBlockHash, so
 * the same bytes give the same value however they were cut. Checking runs from cheap to costly:
 * status first, then a full read, then status again.
 */
#include "database/FileIdentity.h"

#include "database/Errors.h"
#include "database/ReadableFile.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zindra {
namespace {

std::uint64_t digestOf(std::string_view content)
{
    ContentDigest digest;
    for (std::size_t at = 0; at < content.size(); at += ContentDigest::kBlock) {
        const std::string_view block = content.substr(at, ContentDigest::kBlock);
        digest.addBlockHash(ContentDigest::blockHash(block), block.size());
    }
    return digest.value();
}

bool sameStatus(const struct stat& now, const FileIdentity& expected)
{
    return S_ISREG(now.st_mode) && now.st_dev == expected.device && now.st_ino == expected.inode
           && now.st_size == expected.size && now.st_mtim.tv_sec == expected.modifiedSeconds
           && now.st_mtim.tv_nsec == expected.modifiedNanoseconds;
}

} // namespace

// Qt's hash of a memory block runs at memory speed where the processor has
// AES instructions.
std::uint64_t ContentDigest::blockHash(std::string_view block) noexcept
{
    return qHashBits(block.data(), block.size(), size_t(0x5a696e6472614964));
}

void ContentDigest::addBlockHash(std::uint64_t hash, std::size_t size) noexcept
{
    // The digest so far seeds the next step, so blocks must arrive in content order: the same
    // hashes in another order give another value.
    digest_ = qHashMulti(size_t(digest_), hash, size);
    size_ += std::int64_t(size);
}

void ContentDigest::add(std::string_view bytes)
{
    // Fills up the waiting block first. With 1,048,570 bytes waiting and 10 arriving, 6 complete
    // the block and 4 go on to the code below.
    if (!partBlock_.empty()) {
        const std::size_t taken = std::min(bytes.size(), kBlock - partBlock_.size());
        partBlock_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        // Still not full: leaving here keeps the waiting bytes, which the assign at the end would
        // replace.
        if (partBlock_.size() < kBlock)
            return;
        addBlockHash(blockHash(partBlock_), kBlock);
        partBlock_.clear();
    }
    for (; bytes.size() >= kBlock; bytes.remove_prefix(kBlock))
        addBlockHash(blockHash(bytes.substr(0, kBlock)), kBlock);
    partBlock_.assign(bytes);
}

std::uint64_t ContentDigest::value() const noexcept
{
    // Content that ends on a block boundary gets no empty last block, just as in digestOf.
    if (partBlock_.empty())
        return digest_;
    // The short last block is closed on a copy, so more bytes can still be added after the value
    // was asked for.
    ContentDigest last = *this;
    last.addBlockHash(blockHash(partBlock_), partBlock_.size());
    return last.digest_;
}

namespace {

FileIdentity identityOf(int fd, std::int64_t size, std::uint64_t digest)
{
    struct stat status {};
    FileIdentity identity;
    // On failure exists stays false, and hasIdentity refuses such an identity.
    if (::fstat(fd, &status) != 0)
        return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    // What was read, not what the file says now: a file that grew while it
    // was read then no longer matches.
    identity.size = size;
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    identity.digest = digest;
    return identity;
}

} // namespace

FileIdentity identityOf(int fd, std::string_view content)
{
    return identityOf(fd, std::int64_t(content.size()), digestOf(content));
}

FileIdentity identityOf(int fd, const ContentDigest& content)
{
    return identityOf(fd, content.size(), content.value());
}

bool hasIdentity(int fd, const FileIdentity& expected)
{
    struct stat before {};
    if (!expected.exists || ::fstat(fd, &before) != 0 || !sameStatus(before, expected))
        return false;
    constexpr std::size_t kBlock = ContentDigest::kBlock;
    const auto buffer = std::make_unique<char[]>(kBlock);
    ContentDigest digest;
    try {
        for (;;) {
            // The digest's size doubles as the read offset, since it grows by each piece hashed.
            const std::size_t got = readUpTo(fd, buffer.get(), kBlock, digest.size());
            if (got == 0)
                break;
            digest.addBlockHash(ContentDigest::blockHash(std::string_view(buffer.get(), got)), got);
            // A short piece can only be the last block; hashing more after it would shift the
            // block boundaries.
            if (got < kBlock)
                break;
        }
    } catch (const LoadStreamError&) {
        return false; // what cannot be read again is not known to be the file that was read
    }
    // Written to while it was read: not the file that was read either.
    struct stat after {};
    return digest.size() == expected.size && digest.value() == expected.digest && ::fstat(fd, &after) == 0
           && sameStatus(after, expected);
}

} // namespace zindra
