#pragma once
// A file's bytes read where the system keeps them (its page cache), through a
// read-only mapping, instead of copied out with read(2) into memory of our
// own: a big file is read twice over in pieces, and the copies cost more
// than the work on the bytes.
//
// A mapped file that another program cuts short while it is read leaves pages
// that no longer exist; touching one raises SIGBUS. readGuarded turns that
// into a failed read on the thread that touched it.
#include <cstddef>
#include <functional>
#include <optional>

namespace zindra {

class MappedFile {
public:
    // The first `size` bytes of the open file fd, or nothing when the system
    // does not map it (size 0, a pipe, no address space left).
    static std::optional<MappedFile> map(int fd, std::size_t size) noexcept;

    MappedFile(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const unsigned char* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

    // Gives back the pages wholly inside [offset, offset + length): what was
    // read need not stay in the process's memory. Read again, they come back
    // from the file.
    void release(std::size_t offset, std::size_t length) const noexcept;

private:
    MappedFile(const unsigned char* data, std::size_t size) noexcept : data_(data), size_(size) {}

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Runs read, which reads mapped bytes; false when it touched a page of a
// mapping that its file no longer has, at which moment read was left where it
// was. So read must own nothing that needs undoing (no lock, no allocation
// of its own that a destructor would free): it writes into what its caller
// owns. Any other SIGBUS is the process's end, as without this.
bool readGuarded(const std::function<void()>& read);

} // namespace zindra
