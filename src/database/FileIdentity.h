#pragma once
// What tells one state of a file from any other: which file it is (device and
// inode), its size, its modification time to the nanosecond, and a digest of
// its bytes. The digest catches what the rest cannot: a file rewritten in
// place with the same size whose time was set back (`cp -p`, `touch -r`), or
// rewritten within one tick of the file system's clock.
//
// Identities are compared only within one process (the digest is seeded per
// build of Qt and machine), never stored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zindra {

struct FileIdentity {
    bool exists = false; // false: there was no file (the other fields are 0)
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    std::uint64_t digest = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The digest of a content, taken block by block: each block of kBlock bytes
// (the last one shorter) is hashed on its own, and the block hashes are
// joined in order. So a content read or written piece by piece, or whose
// blocks are hashed by several threads at once, has the digest of the whole.
class ContentDigest {
public:
    static constexpr std::size_t kBlock = std::size_t(1) << 20;

    // The hash of one block, for addBlockHash.
    static std::uint64_t blockHash(std::string_view block) noexcept;

    // The next bytes of the content, in any pieces.
    void add(std::string_view bytes);
    // The next whole block (kBlock bytes, or fewer for the content's last),
    // hashed apart by blockHash. Only where no bytes of a part block wait.
    void addBlockHash(std::uint64_t hash, std::size_t size) noexcept;

    // The bytes taken so far, those of a block not yet complete included.
    std::int64_t size() const noexcept { return size_ + std::int64_t(partBlock_.size()); }
    std::uint64_t value() const noexcept;

private:
    std::uint64_t digest_ = 0;
    std::int64_t size_ = 0; // of the whole blocks
    std::string partBlock_; // bytes of a block not yet complete
};

// The identity of the open file fd, whose whole content is `content` (as
// just read from it).
FileIdentity identityOf(int fd, std::string_view content);
// The same for a content that was read or written in pieces: its digest.
FileIdentity identityOf(int fd, const ContentDigest& content);

// Whether the open file fd still has this identity. The digest is compared
// only when the rest matches: then the file is read once more from its start.
bool hasIdentity(int fd, const FileIdentity& expected);

} // namespace zindra
