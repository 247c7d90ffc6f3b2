#pragma once
// The text of a whole document, every line followed by '\n', and where each
// line starts: what a document's lines and its entries' lines share.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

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
using LineStarts = std::vector<std::size_t, UninitializedAllocator<std::size_t>>;

// Never changed once shared.
struct SharedLines {
    TextBytes text;
    LineStarts starts;
};

} // namespace zindra
