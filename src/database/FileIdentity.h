#pragma once
// What tells one state of a file from any other: which file it is (device and
// inode), its size, its modification time to the nanosecond, and a digest of
// its bytes. The digest catches what the rest cannot: a file rewritten in
// place with the same size whose time was set back (`cp -p`, `touch -r`), or
// rewritten within one tick of the file system's clock.
//
// Identities are compared only within one process (the digest is seeded per
// build of Qt and machine), never stored.
#include <cstdint>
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

// The identity of the open file fd, whose whole content is `content` (as
// just read from it).
FileIdentity identityOf(int fd, std::string_view content);

// Whether the open file fd still has this identity. The digest is compared
// only when the rest matches: then the file is read once more from its start.
bool hasIdentity(int fd, const FileIdentity& expected);

} // namespace zindra
