#include "database/TitleSort.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "database/Parallel.h"
#include "database/TitleOrder.h"

namespace zindra {
namespace {

// Neighbours are compared, sort keys made and sorted in batches of this many
// entries, each on whichever thread is free.
constexpr std::size_t kBatch = 8192;
constexpr std::size_t kTitlesAhead = 8;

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

// An entry as the sort moves it: the first bytes of its key beside it, so
// that most comparisons read no key at all (the keys are far apart in memory).
struct Place {
    // The key's first sixteen bytes, big-endian, zeros past its end.
    std::uint64_t head[2];
    std::size_t entry;
};

void setHead(Place& place, std::string_view key)
{
    for (std::uint64_t& part : place.head) {
        part = 0;
        for (std::size_t i = 0; i < sizeof part; ++i)
            part = part << 8 | (i < key.size() ? std::uint8_t(key[i]) : 0);
        key.remove_prefix(std::min(key.size(), sizeof part));
    }
}

} // namespace

std::optional<std::vector<std::size_t>> titleOrderOf(std::span<const CheatEntry> entries)
{
    if (inTitleOrder(entries))
        return std::nullopt;

    const TitleOrder& order = TitleOrder::instance();
    const std::size_t batches = batchCount(entries.size());
    std::vector<BatchKeys> keys(batches);
    std::vector<Place> places(entries.size());
    const auto key = [&](std::size_t entry) {
        const BatchKeys& batch = keys[entry / kBatch];
        const std::size_t k = entry % kBatch;
        const std::size_t begin = k == 0 ? 0 : batch.ends[k - 1];
        return std::string_view(batch.bytes).substr(begin, batch.ends[k] - begin);
    };
    // Keys hold no zero byte: equal heads of keys shorter than sixteen bytes are equal keys.
    const auto byKey = [&](const Place& a, const Place& b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        return key(a.entry) < key(b.entry);
    };

    // Every batch makes its keys and sorts its own entries; equal keys keep
    // their order.
    forEachInParallel(batches, [&](std::size_t b, unsigned) {
        const std::size_t begin = b * kBatch;
        const std::size_t end = std::min(entries.size(), begin + kBatch);
        BatchKeys& batch = keys[b];
        batch.ends.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            // Each title lies apart in memory: asked for a few entries ahead,
            // its wait overlaps the keys of the titles before it.
            if (i + kTitlesAhead < end)
                __builtin_prefetch(entries[i + kTitlesAhead].Title.data());
            const std::size_t keyBegin = batch.bytes.size();
            order.appendSortKey(entries[i].Title, batch.bytes);
            batch.ends.push_back(batch.bytes.size());
            setHead(places[i], std::string_view(batch.bytes).substr(keyBegin));
            places[i].entry = i;
        }
        std::stable_sort(places.begin() + std::ptrdiff_t(begin), places.begin() + std::ptrdiff_t(end), byKey);
    });

    // Then sorted runs are merged in pairs, the pairs of one round at once,
    // the earlier run first among equal keys.
    std::vector<Place> merged(entries.size());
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
    std::vector<std::size_t> entryOrder(entries.size());
    std::transform(places.begin(), places.end(), entryOrder.begin(), [](const Place& place) { return place.entry; });
    return entryOrder;
}

} // namespace zindra
