/*
 * Advises the kernel about the pages behind a buffer: back them with large pages, fill them in
 * now, or drop them. Each call first trims the byte range to whole pages, and does nothing when
 * none is left.
 */
#include "database/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "database/Parallel.h"

namespace zindra {
namespace {

// Must be a power of two, as the rounding masks below rely on it.
constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

} // namespace

void adviseLargePages(const void* data, std::size_t bytes) noexcept
{
    // Only whole large pages inside the range can be backed by one.
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up and end rounds down: 6 MB from address 3 MB becomes 4 MB to 8 MB.
    const std::uintptr_t begin = (address + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (address + bytes) & ~(kLargePage - 1);
    // A short range can round to an end below its begin, and the unsigned length would then wrap.
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void populatePagesOnAllCores(const void* data, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (address + page - 1) & ~(page - 1);
    const std::uintptr_t end = (address + bytes) & ~(page - 1);
    if (end <= begin)
        return;
    // A large page at a time, so that each is made whole by one call.
    const std::uintptr_t first = begin & ~(kLargePage - 1);
    // Pieces follow large page boundaries, clipped to the range: 3 MB to 9 MB gives four, 3-4,
    // 4-6, 6-8 and 8-9.
    forEachInParallel((end - first + kLargePage - 1) / kLargePage, [&](std::size_t i, unsigned) {
        const std::uintptr_t from = std::max(begin, first + i * kLargePage);
        const std::uintptr_t to = std::min(end, first + (i + 1) * kLargePage);
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)data;
    (void)bytes;
#endif
}

void discardPages(const void* data, std::size_t bytes) noexcept
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    // Rounded inwards because a page only partly in the range also holds bytes of others, which
    // would be lost.
    const std::uintptr_t begin = (address + page - 1) & ~(page - 1);
    const std::uintptr_t end = (address + bytes) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

} // namespace zindra
