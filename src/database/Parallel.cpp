#include "database/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zindra {

unsigned parallelThreads() noexcept
{
    // Beyond a few cores the work is bound by memory, not by computing.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void forEachInParallel(std::size_t count, const std::function<void(std::size_t, unsigned)>& work)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto takeWork = [&](unsigned worker) {
        for (std::size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
            try {
                work(i, worker);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t wanted = std::min<std::size_t>(parallelThreads(), count);
        for (std::size_t t = 1; t < wanted; ++t) {
            try {
                helpers.emplace_back(takeWork, unsigned(t));
            } catch (const std::system_error&) {
                break; // no thread to be had: the others do the work
            }
        }
        takeWork(0u);
    } // the helpers are joined here
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zindra
