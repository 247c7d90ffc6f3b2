#include "database/TitleSort.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <string>
#include <string_view>

#include "database/Parallel.h"
#include "database/TitleOrder.h"

namespace zindra {
namespace {

// Neighbours are compared, sort keys made and sorted in batches of this many
// entries, each on whichever thread is free.
constexpr std::size_t kBatch = 8192;

std::size_t batchCount(std::size_t size)
{
    return (size + kBatch - 1) / kBatch;
}

bool inTitleOrder(std::span<const CheatEntry> entries)
{
    const TitleOrder& order = TitleOrder::instance();
    std::atomic<bool> inOrder{true};
    forEachInParallel(batchCount(entries.size()), [&](std::size_t batch, unsigned) {
        // Each batch also compares its first entry with the last of the batch before.
        const std::size_t end = std::min(entries.size(), (batch + 1) * kBatch);
        for (std::size_t i = std::max<std::size_t>(1, batch * kBatch); i < end && inOrder.load(std::memory_order_relaxed); ++i) {
            if (order.compare(entries[i - 1].Title, entries[i].Title) > 0)
                inOrder = false;
        }
    });
    return inOrder;
}

// The sort keys of a batch, one after another in one string.
struct BatchKeys {
    std::string bytes;
    std::vector<std::size_t> ends; // where each key ends in bytes
};

} // namespace

std::optional<std::vector<std::size_t>> titleOrderOf(std::span<const CheatEntry> entries)
{
    if (inTitleOrder(entries))
        return std::nullopt;

    const TitleOrder& order = TitleOrder::instance();
    const std::size_t batches = batchCount(entries.size());
    std::vector<BatchKeys> keys(batches);
    std::vector<std::size_t> places(entries.size());
    std::iota(places.begin(), places.end(), std::size_t(0));
    const auto key = [&](std::size_t entry) {
        const BatchKeys& batch = keys[entry / kBatch];
        const std::size_t k = entry % kBatch;
        const std::size_t begin = k == 0 ? 0 : batch.ends[k - 1];
        return std::string_view(batch.bytes).substr(begin, batch.ends[k] - begin);
    };
    const auto byKey = [&](std::size_t a, std::size_t b) { return key(a) < key(b); };

    // Every batch makes its keys and sorts its own entries; equal keys keep
    // their order.
    forEachInParallel(batches, [&](std::size_t b, unsigned) {
        const std::size_t begin = b * kBatch;
        const std::size_t end = std::min(entries.size(), begin + kBatch);
        BatchKeys& batch = keys[b];
        batch.ends.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            batch.bytes += order.sortKey(entries[i].Title);
            batch.ends.push_back(batch.bytes.size());
        }
        std::stable_sort(places.begin() + std::ptrdiff_t(begin), places.begin() + std::ptrdiff_t(end), byKey);
    });

    // Then sorted runs are merged in pairs, the pairs of one round at once,
    // the earlier run first among equal keys.
    std::vector<std::size_t> merged(entries.size());
    for (std::size_t run = kBatch; run < entries.size(); run *= 2) {
        forEachInParallel((entries.size() + 2 * run - 1) / (2 * run), [&](std::size_t pair, unsigned) {
            const auto at = [&](std::size_t offset) {
                return std::ptrdiff_t(std::min(entries.size(), pair * 2 * run + offset));
            };
            std::merge(places.begin() + at(0), places.begin() + at(run), places.begin() + at(run),
                       places.begin() + at(2 * run), merged.begin() + at(0), byKey);
        });
        places.swap(merged);
    }
    return places;
}

} // namespace zindra
