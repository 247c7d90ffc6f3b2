#pragma once
// The text of a whole document, every line followed by '\n', and where each
// line starts: what a document's lines and its entries' lines share.
#include <algorithm>
#include <cstddef>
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

// Where each line of a text starts.
class LineStarts {
public:
    std::size_t size() const noexcept { return starts_.size(); }
    bool empty() const noexcept { return starts_.empty(); }
    std::size_t operator[](std::size_t k) const noexcept { return starts_[k]; }

    // Room for `lines` starts, with large pages asked for; push_back then adds them.
    void reserve(std::size_t lines)
    {
        starts_.reserve(lines);
        adviseLargePages(starts_);
    }
    void push_back(std::size_t start) { starts_.push_back(start); }
    // `lines` starts left as they come, with large pages asked for: threads
    // then set each one in place.
    void resizeForSetting(std::size_t lines)
    {
        reserve(lines);
        starts_.resize(lines);
    }
    void set(std::size_t k, std::size_t start) noexcept { starts_[k] = start; }

    // The first line of [from, to) that starts after `offset`, or `to`; the
    // lines of that range are in order.
    std::size_t firstAfter(std::size_t from, std::size_t to, std::size_t offset) const noexcept
    {
        return std::size_t(std::upper_bound(starts_.begin() + from, starts_.begin() + to, offset) - starts_.begin());
    }

private:
    std::vector<std::size_t, UninitializedAllocator<std::size_t>> starts_;
};

// Never changed once shared.
struct SharedLines {
    TextBytes text;
    LineStarts starts;
};

} // namespace zindra
