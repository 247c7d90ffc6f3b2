#include "collection/FoldedRows.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <exception>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <memory>
#include <numeric>
#include <thread>

#include "collection/SearchFold.h"
#include "database/LargePages.h"
#include "database/SubstringSearch.h"

namespace zindra::search {

// Rows firstRow .. firstRow + ends.size() - 1, folded one after another, each
// followed by '\n' (which no word holds, so no hit runs from one row into
// the next); the pieces of a row are joined by a space.
struct FoldedRows::Part {
    int firstRow = 0;
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    std::vector<std::uint32_t> ends; // where each row's text ends, past its '\n'

    std::string_view view() const noexcept { return {text.get(), size}; }
    // Row firstRow + i, without its '\n'.
    std::string_view row(std::size_t i) const noexcept
    {
        const std::size_t start = i == 0 ? 0 : ends[i - 1];
        return view().substr(start, ends[i] - 1 - start);
    }
};

namespace {

// Stop requests are looked at after this many rows, and after this many
// bytes of a search: often enough that a search given up stops soon after,
// rarely enough to cost nothing.
constexpr int kRowsBetweenStopChecks = 4096;
constexpr std::size_t kBytesBetweenStopChecks = std::size_t(1) << 20;
// Rows given to search among are searched one by one when they are at most
// this share of all: 1 in 4.
constexpr std::size_t kRowsSearchedApart = 4;
// A search takes another thread for each this many bytes of text, up to one
// for each core: below it, starting the thread costs more than it saves.
constexpr std::size_t kBytesForAThread = std::size_t(8) << 20;

std::size_t threadsFor(std::size_t bytes)
{
    const auto cores = std::size_t(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(bytes / kBytesForAThread, std::size_t(1), cores);
}

// Folds rows [first, last): first measures, then writes into a buffer of
// exactly the size needed. Returns false when stopped.
bool makePart(FoldedRows::RowText const& rowText, int first, int last, std::stop_token stop, auto& part)
{
    part.firstRow = first;
    std::vector<std::string_view> pieces;
    std::size_t size = 0;
    for (int row = first; row < last; ++row) {
        if ((row - first) % kRowsBetweenStopChecks == 0 && stop.stop_requested())
            return false;
        pieces.clear();
        rowText(row, pieces);
        for (std::string_view piece : pieces)
            size += foldedSize(piece);
        size += std::max<std::size_t>(pieces.size(), 1); // the spaces between pieces and the '\n'
    }
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("folded text too long");
    part.text = std::make_unique_for_overwrite<char[]>(size);
    part.size = size;
    adviseLargePages(part.text.get(), size);
    part.ends.reserve(std::size_t(last - first));
    char* const begin = part.text.get();
    char* out = begin;
    for (int row = first; row < last; ++row) {
        if ((row - first) % kRowsBetweenStopChecks == 0 && stop.stop_requested())
            return false;
        pieces.clear();
        rowText(row, pieces);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                *out++ = ' ';
            out = foldInto(out, pieces[i]);
        }
        *out++ = '\n';
        part.ends.push_back(std::uint32_t(out - begin));
    }
    assert(out == begin + size);
    return true;
}

// Runs work(i) for i in [0, count): the first on this thread, the others on
// threads of their own, and returns once all are done, throwing the first
// exception any of them threw.
template <typename Work>
void sideBySide(std::size_t count, Work&& work)
{
    std::vector<std::exception_ptr> failures(count);
    const auto guarded = [&](std::size_t i) {
        try {
            work(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        others.reserve(count > 0 ? count - 1 : 0);
        for (std::size_t i = 1; i < count; ++i)
            others.emplace_back(guarded, i);
        if (count > 0)
            guarded(0);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

std::vector<int> unite(const std::vector<int>& a, const std::vector<int>& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    std::vector<int> both;
    both.reserve(std::max(a.size(), b.size()));
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

} // namespace

FoldedRows::FoldedRows() = default;
FoldedRows::FoldedRows(FoldedRows&&) noexcept = default;
FoldedRows& FoldedRows::operator=(FoldedRows&&) noexcept = default;
FoldedRows::~FoldedRows() = default;

FoldedRows::FoldedRows(int rows, const RowText& rowText, int threads, std::stop_token stop)
    : FoldedRows(0, rows, rowText, threads, stop)
{
}

FoldedRows::FoldedRows(int first, int count, const RowText& rowText, int threads, std::stop_token stop)
    : end_(first + count)
{
    const int parts = std::clamp(threads, 1, std::max(count, 1));
    parts_.resize(std::size_t(parts));
    std::vector<char> made(std::size_t(parts), false);
    sideBySide(std::size_t(parts), [&](std::size_t i) {
        const int from = first + int(std::int64_t(count) * std::int64_t(i) / parts);
        const int to = first + int(std::int64_t(count) * std::int64_t(i + 1) / parts);
        made[i] = makePart(rowText, from, to, stop, parts_[i]);
    });
    complete_ = std::all_of(made.begin(), made.end(), [](char m) { return m; });
    if (!complete_)
        parts_.clear();
}

void FoldedRows::append(FoldedRows&& more)
{
    assert(!more.parts_.empty() && more.parts_.front().firstRow == end_);
    std::move(more.parts_.begin(), more.parts_.end(), std::back_inserter(parts_));
    end_ = more.end_;
    complete_ = complete_ && more.complete_;
    more.parts_.clear();
}

std::size_t FoldedRows::bytes() const noexcept
{
    std::size_t total = 0;
    for (const Part& part : parts_)
        total += part.size + part.ends.capacity() * sizeof(part.ends[0]);
    return total;
}

std::string_view FoldedRows::row(int row) const noexcept
{
    const auto part = std::upper_bound(parts_.begin(), parts_.end(), row,
                                       [](int r, const Part& p) { return r < p.firstRow; })
                      - 1;
    return part->row(std::size_t(row - part->firstRow));
}

std::vector<int> FoldedRows::rowsContaining(std::string_view word, const std::vector<int>* within,
                                            std::stop_token stop) const
{
    std::vector<int> found;
    if (parts_.empty())
        return found;
    // Among many rows, one pass over all the text beats a search in each.
    if (within && within->size() * kRowsSearchedApart <= std::size_t(end_)) {
        int checked = 0;
        for (const int row : *within) {
            if (++checked % kRowsBetweenStopChecks == 0 && stop.stop_requested())
                return {};
            if (containsSubstring(this->row(row), word))
                found.push_back(row);
        }
        return found;
    }

    // The parts in runs, one run for each thread; a hit lists its row and the
    // search goes on after that row's end.
    const std::size_t threads = std::min(parts_.size(), threadsFor(bytes()));
    std::vector<std::vector<int>> hits(threads);
    sideBySide(threads, [&](std::size_t t) {
        for (std::size_t p = parts_.size() * t / threads; p < parts_.size() * (t + 1) / threads; ++p) {
            const Part& part = parts_[p];
            const std::string_view text = part.view();
            std::size_t row = 0;
            for (std::size_t from = 0; from < text.size() && !stop.stop_requested();) {
                // A slice of whole rows, so that no hit is cut in two.
                const std::size_t to = *std::lower_bound(part.ends.begin() + std::ptrdiff_t(row), part.ends.end(),
                                                         std::min(from + kBytesBetweenStopChecks, text.size()));
                forEachMatch(text.substr(from, to - from), word, [&](std::size_t at) {
                    row = std::size_t(
                        std::upper_bound(part.ends.begin() + std::ptrdiff_t(row), part.ends.end(), from + at)
                        - part.ends.begin());
                    hits[t].push_back(part.firstRow + int(row));
                    return part.ends[row] - from;
                });
                from = to;
            }
        }
    });
    if (stop.stop_requested())
        return {};
    for (std::vector<int>& run : hits)
        found.insert(found.end(), run.begin(), run.end());
    if (within) {
        std::vector<int> among;
        std::set_intersection(found.begin(), found.end(), within->begin(), within->end(), std::back_inserter(among));
        return among;
    }
    return found;
}

std::vector<int> rowsMatching(const SearchQuery& query, std::span<const FoldedRows* const> sources,
                              const std::vector<int>* within, std::stop_token stop)
{
    if (sources.empty())
        return {};
    if (query.isEmpty()) {
        if (within)
            return *within;
        std::vector<int> all(std::size_t(sources.front()->rowCount()));
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    std::vector<int> candidates;
    const std::vector<int>* among = within;
    for (const std::string& word : query.words()) {
        std::vector<int> found;
        for (const FoldedRows* source : sources) {
            assert(source->rowCount() == sources.front()->rowCount());
            found = unite(found, source->rowsContaining(word, among, stop));
        }
        if (stop.stop_requested())
            return {};
        candidates = std::move(found);
        among = &candidates;
        if (candidates.empty())
            break;
    }
    return candidates;
}

} // namespace zindra::search
