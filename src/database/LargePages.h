#pragma once
// Fresh memory is paid for page by page: the first touch of every 4 KB page
// is a page fault, and a big buffer takes tens of thousands of them. Backed
// by large (2 MB) pages it takes a few hundred (bench/README.md has figures).
// These calls only give advice: where the system does not take it, nothing
// changes but the speed.
#include <cstddef>

namespace zindra {

// Asks for large pages behind the part of [data, data + bytes) that no page
// has touched yet. Call it on a big buffer after reserving, before filling.
void adviseLargePages(const void* data, std::size_t bytes) noexcept;

template <typename Container>
void adviseLargePages(Container& container) noexcept
{
    adviseLargePages(container.data(), container.capacity() * sizeof(*container.data()));
}

// Has the system back the whole pages inside [data, data + bytes) with memory
// now, on all cores at once, ready to be written: a buffer that one thread
// fills next (a vector's elements made by resize) then takes no page fault,
// and its pages are cleared on every core instead of on that one. Call it
// after adviseLargePages.
void populatePagesOnAllCores(const void* data, std::size_t bytes);

template <typename Container>
void populatePagesOnAllCores(Container& container)
{
    populatePagesOnAllCores(container.data(), container.capacity() * sizeof(*container.data()));
}

// Gives back to the system the memory of the whole pages inside [data, data +
// bytes), whose contents nobody will read again: a big input can go page by
// page as it is read instead of staying whole beside what is made of it.
void discardPages(const void* data, std::size_t bytes) noexcept;

} // namespace zindra
