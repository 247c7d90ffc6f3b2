#include "database/MappedFile.h"

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <utility>

#include "database/LargePages.h"

namespace zindra {
namespace {

// Where the thread inside readGuarded goes back to on a SIGBUS; null on every
// other thread. Initial-exec: the handler reads it without a call that might
// allocate.
thread_local sigjmp_buf* t_guard __attribute__((tls_model("initial-exec"))) = nullptr;
struct sigaction g_previous {};

void onBusError(int, siginfo_t*, void*)
{
    if (sigjmp_buf* guard = t_guard) {
        t_guard = nullptr;
        siglongjmp(*guard, 1);
    }
    // Not a guarded read: what the process did before. Returning runs the
    // faulting access again, which meets that.
    ::sigaction(SIGBUS, &g_previous, nullptr);
}

// Puts the handler in place, again if another one has taken its place since
// (a library that handles crashes, say): the one found there is what a bus
// error outside a guarded read goes to.
void installHandler()
{
    static std::mutex lock;
    const std::lock_guard hold(lock);
    struct sigaction current {};
    if (::sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0
        && current.sa_sigaction == onBusError)
        return;
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previous);
}

} // namespace

std::optional<MappedFile> MappedFile::map(int fd, std::size_t size) noexcept
{
    if (size == 0)
        return std::nullopt;
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED)
        return std::nullopt;
    return MappedFile(static_cast<const unsigned char*>(data), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

MappedFile::~MappedFile()
{
    if (data_)
        ::munmap(const_cast<unsigned char*>(data_), size_);
}

void MappedFile::release(std::size_t offset, std::size_t length) const noexcept
{
    if (offset < size_)
        discardPages(data_ + offset, std::min(length, size_ - offset));
}

bool readGuarded(const std::function<void()>& read)
{
    installHandler();
    sigjmp_buf guard;
    // The mask is saved and given back: SIGBUS is blocked while its handler runs.
    if (sigsetjmp(guard, 1) != 0)
        return false;
    t_guard = &guard;
    read();
    t_guard = nullptr;
    return true;
}

} // namespace zindra
