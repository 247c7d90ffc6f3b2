#pragma once
// Work handed from one thread to another through Qt: a task given to a
// QThreadPool, a call queued to an object's thread, the end of a pool's tasks
// awaited. Qt's own locks put what was done before the hand-over before the
// work, but ThreadSanitizer cannot see them (Qt is not built with it) and
// would report races that cannot happen. These tell it of the hand-over; in
// any other build they are nothing.
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ZINDRA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZINDRA_THREAD_SANITIZER 1
#endif
#endif

#if defined(ZINDRA_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace zindra {

// What this thread did before handOver(key) comes before what a thread does
// after takeOver(key).
inline void handOver([[maybe_unused]] const void* key) noexcept
{
#if defined(ZINDRA_THREAD_SANITIZER)
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void takeOver([[maybe_unused]] const void* key) noexcept
{
#if defined(ZINDRA_THREAD_SANITIZER)
    __tsan_acquire(const_cast<void*>(key));
#endif
}

// Hands over what a task did, as the task ends: for whoever waits for the
// end of the pool's tasks and then takes over (key).
class TaskEnd {
public:
    explicit TaskEnd(const void* key) noexcept : key_(key) {}
    ~TaskEnd() { handOver(key_); }
    TaskEnd(const TaskEnd&) = delete;
    TaskEnd& operator=(const TaskEnd&) = delete;

private:
    [[maybe_unused]] const void* key_;
};

#if defined(ZINDRA_THREAD_SANITIZER)
// The work, which takes over, when it runs, what was done before it was made
// or copied (Qt copies it into its queue). The key is one per kind of work:
// nothing of the object itself can be read before it is taken over.
template <typename Work>
class HandedOver {
public:
    explicit HandedOver(Work work) : work_(std::move(work)) { handOver(&key); }
    HandedOver(const HandedOver& other) : work_(other.work_) { handOver(&key); }
    HandedOver(HandedOver&& other) noexcept : work_(std::move(other.work_)) { handOver(&key); }
    HandedOver& operator=(const HandedOver&) = delete;
    HandedOver& operator=(HandedOver&&) = delete;
    // Qt lets the work go on whichever thread drops it last, which may be the
    // one that posted it, after the work ran on another: what the work did
    // comes before what it held goes.
    ~HandedOver() { takeOver(&key); }

    decltype(auto) operator()()
    {
        takeOver(&key);
        const struct Ran {
            ~Ran() { handOver(&key); }
        } ran;
        return work_();
    }

private:
    static inline const char key = 0;
    Work work_;
};

template <typename Work>
HandedOver<Work> handedOver(Work work)
{
    return HandedOver<Work>(std::move(work));
}
#else
template <typename Work>
Work handedOver(Work work)
{
    return work;
}
#endif

} // namespace zindra
