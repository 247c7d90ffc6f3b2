#include "database/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "database/Parallel.h"

namespace zindra {
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

// The C library's defaults for the settings reserveHeapChangingMallocSettings changes for a moment.
constexpr int kDefaultMmapMax = 65536;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnHeap = false; // the sanitizer's allocator knows nothing of these settings
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnHeap = false;
#else
constexpr bool kOwnHeap = true;
#endif
#else
constexpr bool kOwnHeap = true;
#endif

} // namespace

void adviseLargePages(const void* data, std::size_t bytes) noexcept
{
    // Only whole large pages inside the range can be backed by one.
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (address + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (address + bytes) & ~(kLargePage - 1);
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
    const std::uintptr_t begin = (address + page - 1) & ~(page - 1);
    const std::uintptr_t end = (address + bytes) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void reserveHeapChangingMallocSettings(std::size_t bytes) noexcept
{
    if (!kOwnHeap || bytes < 4 * kLargePage)
        return;
    // Free room at the top of the heap is what small allocations are cut from.
    if (mallinfo2().keepcost >= bytes)
        return;
    // Freed memory stays in the heap up to this much more than the room asked
    // for, instead of going back to the system and being faulted in again.
    const std::size_t keep = bytes + (std::size_t(64) << 20);
    mallopt(M_TRIM_THRESHOLD, int(keep < std::size_t(INT32_MAX) ? keep : std::size_t(INT32_MAX)));
    // One block taken from the heap itself, never mapped on its own: the heap
    // grows by its size. The block's pages are untouched, so advice on them
    // holds when small allocations later fill that room.
    mallopt(M_MMAP_MAX, 0);
    void* block = malloc(bytes);
    mallopt(M_MMAP_MAX, kDefaultMmapMax);
    if (!block)
        return;
    adviseLargePages(block, bytes);
    free(block);
}

} // namespace zindra
