#pragma once
// Bulk work of the database spread over the machine's cores.
#include <cstddef>
#include <functional>

namespace zindra {

// How many threads bulk work uses: one per core, the calling thread included.
unsigned parallelThreads() noexcept;

// Calls work(i, worker) for every i in [0, count), each on whichever of the
// threads is free first, the calling thread among them; worker tells which
// thread, from 0 to parallelThreads() - 1, for buffers of its own. Returns
// once every call has returned. If calls throw, the first exception is
// thrown here, after the other threads have stopped taking work.
void forEachInParallel(std::size_t count, const std::function<void(std::size_t, unsigned)>& work);

} // namespace zindra
