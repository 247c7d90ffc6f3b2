/*
 * Holds a background read at a semaphore until the test lets it through, and records whether it
 * got there first. The callback uses this object's members, so the object must outlive the
 * reading.
 */
#include "support/LateRead.h"

#include <chrono>

#include "collection/PendingRead.h"
#include "database/CheatFile.h"

LateRead::~LateRead()
{
    if (releaser_.joinable())
        releaser_.join();
}

std::unique_ptr<PendingRead> LateRead::start(const QString& path)
{
    return std::make_unique<PendingRead>(path, [this](const QString& file) {
        const bool opened = gate_.try_acquire_for(std::chrono::seconds(30));
        readEarly_ = !opened || !released_;
        struct Done {
            std::atomic<bool>& done;
            ~Done() { done = true; }
        } done{done_};
        return zindra::readCheatFile(file);
    });
}

void LateRead::release()
{
    // Set before the semaphore is released, so a reader let through by it finds the flag true and
    // readEarly_ stays false.
    released_ = true;
    releaser_ = std::jthread([this] {
        // Long enough that the load is waiting by then, on any machine but a frozen one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate_.release();
    });
}
