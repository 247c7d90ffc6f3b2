#include "database/CollectionLock.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/Errors.h"

namespace zindra {

CollectionLock::CollectionLock(const QString& databasePath)
    : databasePath_(databasePath)
{
    state_ = take();
}

CollectionLock::~CollectionLock()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so that nobody takes a lock on a name that is
    // about to go (see take()).
    ::unlink(QFile::encodeName(lockPath(databasePath_)).constData());
    ::close(fd_);
}

QString CollectionLock::lockPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

CollectionLock::State CollectionLock::retry()
{
    if (state_ != State::Held)
        state_ = take();
    return state_;
}

CollectionLock::State CollectionLock::take()
{
    const QByteArray name = QFile::encodeName(lockPath(databasePath_));
    // A few rounds at most: each one lost means another holder released the
    // lock (and removed its file) between our opening and our locking.
    for (int round = 0; round < 16; ++round) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        // A lock file made by another user can still be locked through a
        // descriptor open for reading.
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return State::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EINTR)
                continue;
            return error == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
        }
        // The holder before us removes the file before it lets go: a lock on
        // a removed file keeps nobody out, so it must still be the named one.
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::stat(name.constData(), &named) == 0 && locked.st_dev == named.st_dev
            && locked.st_ino == named.st_ino) {
            fd_ = fd;
            return State::Held;
        }
        ::close(fd);
    }
    return State::HeldElsewhere;
}

void CollectionLock::throwIfHeldElsewhere() const
{
    if (state_ == State::HeldElsewhere)
        throw CollectionBusyError(QFileInfo(databasePath_).absoluteFilePath().toStdString());
}

} // namespace zindra
