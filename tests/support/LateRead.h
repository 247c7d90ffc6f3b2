#pragma once
// A reading of cheats.dat ahead of a load that is sure to be still running
// when the load begins: it reads the file only after release(), and release()
// lets it go a little later, from another thread, while the load waits for it.
#include <QString>
#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>

class PendingRead;

class LateRead {
public:
    ~LateRead();

    // The reading, begun at once; it waits for release() (at most 30 s).
    std::unique_ptr<PendingRead> start(const QString& path);
    // To be called just before the load.
    void release();
    // Whether the file was read before release(): never, unless it timed out.
    bool readEarly() const { return readEarly_; }
    // Whether the reading has returned.
    bool done() const { return done_; }

private:
    std::binary_semaphore gate_{0};
    std::atomic<bool> released_{false};
    std::atomic<bool> readEarly_{false};
    std::atomic<bool> done_{false};
    std::jthread releaser_;
};
