#pragma once
// The text of a whole document, every line followed by '\n', and where each
// line starts: what a document's lines and its entries' lines share.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "database/LargePages.h"

namespace zindra {

// An allocator whose resize leaves new elements as they come: a big buffer
// that threads fill in place is not cleared first on one thread.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using TextBytes = std::vector<char, UninitializedAllocator<char>>;

// Where each line of a text starts. A text of up to 4 GiB, as every
// collection is in practice, keeps these offsets in four bytes each instead
// of eight: a big collection has millions of lines, and their starts are
// fresh memory that every start of the program pays for.
class LineStarts {
    // Calls work with the starts in the width in use. Defined before the
    // members that use it, which take their result type from it.
    template <typename Work>
    decltype(auto) onStarts(Work&& work)
    {
        return wide_ ? work(wideStarts_) : work(narrowStarts_);
    }
    template <typename Work>
    decltype(auto) onStarts(Work&& work) const
    {
        return wide_ ? work(wideStarts_) : work(narrowStarts_);
    }

public:
    LineStarts() = default;
    // For a text of `textBytes` bytes at most, which decides the width.
    explicit LineStarts(std::size_t textBytes) : wide_(textBytes > kNarrowTextBytes) {}

    std::size_t size() const noexcept
    {
        return onStarts([](const auto& starts) { return starts.size(); });
    }
    bool empty() const noexcept { return size() == 0; }
    std::size_t operator[](std::size_t k) const noexcept
    {
        return onStarts([k](const auto& starts) { return std::size_t(starts[k]); });
    }

    // Room for `lines` starts, with large pages asked for; push_back then adds them.
    void reserve(std::size_t lines)
    {
        onStarts([&](auto& starts) {
            starts.reserve(lines);
            adviseLargePages(starts);
        });
    }
    void push_back(std::size_t start)
    {
        onStarts([&](auto& starts) { starts.push_back(kept(starts, start)); });
    }
    // `lines` starts left as they come, with large pages asked for: threads
    // then set each one in place.
    void resizeForSetting(std::size_t lines)
    {
        reserve(lines);
        onStarts([&](auto& starts) { starts.resize(lines); });
    }
    void set(std::size_t k, std::size_t start) noexcept
    {
        onStarts([&](auto& starts) { starts[k] = kept(starts, start); });
    }

    // The first line of [from, to) that starts after `offset`, or `to`; the
    // lines of that range are in order.
    std::size_t firstAfter(std::size_t from, std::size_t to, std::size_t offset) const noexcept
    {
        return onStarts([&](const auto& starts) {
            return std::size_t(std::upper_bound(starts.begin() + from, starts.begin() + to, offset) - starts.begin());
        });
    }

private:
    // Every offset into a text of at most this many bytes fits in four bytes.
    static constexpr std::size_t kNarrowTextBytes = std::size_t(1) << 32;

    // A start as the starts of that width keep it.
    template <typename Starts>
    static typename Starts::value_type kept(const Starts&, std::size_t start) noexcept
    {
        assert(start <= std::numeric_limits<typename Starts::value_type>::max());
        return typename Starts::value_type(start);
    }

    bool wide_ = false;
    std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> narrowStarts_;
    std::vector<std::size_t, UninitializedAllocator<std::size_t>> wideStarts_;
};

// Never changed once shared.
struct SharedLines {
    TextBytes text;
    LineStarts starts;
};

} // namespace zindra
