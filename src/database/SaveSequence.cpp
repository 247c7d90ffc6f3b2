#include "database/SaveSequence.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/BackupRotation.h"
#include "database/CollectionLock.h"
#include "database/Errors.h"

namespace zindra {
namespace {

std::string fullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

// The file behind a symbolic link: it is what gets replaced (the link stays),
// and its backups go beside it.
QString realFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : path;
}

class OpenFile {
public:
    // Never waits, whatever the name leads to (a pipe with no writer).
    explicit OpenFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
        , error_(fd_ < 0 ? errno : 0)
    {
    }
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }
    bool missing() const { return error_ == ENOENT; }

private:
    int fd_;
    int error_;
};

// The new file takes the permission bits, owner and group of the one it
// replaces, as an editor's save keeps them. The owner and group first: a
// change of owner clears the set-user-ID and set-group-ID bits. A process may
// give a file only its own user and one of its groups: where it may not, the
// new file keeps the process's, as any file it makes.
bool keepAccessOf(const QString& replaced, int fd)
{
    struct stat old {};
    if (::stat(QFile::encodeName(replaced).constData(), &old) != 0)
        return true; // no file to replace: the new one is made as any other
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int group = ::fchown(fd, uid_t(-1), old.st_gid); // the group alone, if one of ours
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool sameFile(int fd, const QString& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

FileIdentity replaceCollection(const QString& path, const CollectionBytes& bytes, CollectionLock& lock,
                               const FileIdentity* readAs)
{
    lock.retry();
    lock.throwIfHeldElsewhere();

    const QString file = realFile(path);
    BackupRotation backups(file);
    backups.finishInterrupted();

    // QSaveFile writes a new file beside the old one and renames it over the
    // old one only on commit; until then the old collection stays as it was.
    // It refuses a folder in the file's place.
    QSaveFile next(file);
    if (!next.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileCreateError(fullPath(path));
    ContentDigest written;
    bytes([&](std::string_view piece) {
        if (next.write(piece.data(), qint64(piece.size())) != qint64(piece.size())) {
            next.cancelWriting();
            throw StreamWriteError();
        }
        if (readAs)
            written.add(piece);
    });
    if (!keepAccessOf(file, next.handle())) {
        next.cancelWriting();
        throw FileCreateError(fullPath(path));
    }
    // commit() syncs too, but ignores a failure; a file whose data did not
    // reach the disk must not replace the old one. EINVAL: cannot be synced.
    if (::fdatasync(next.handle()) != 0 && errno != EINVAL) {
        next.cancelWriting();
        throw StreamWriteError();
    }

    // Checked after the long part of the save, as late as can be. An
    // unchanged file still needs its bytes read again: only the digest tells
    // a file rewritten in place with its size and time put back.
    std::optional<OpenFile> current;
    if (readAs) {
        current.emplace(file);
        if (current->missing() ? readAs->exists : !hasIdentity(current->fd(), *readAs))
            throw CollectionChangedError(fullPath(path));
    }

    const bool kept = backups.keepCurrent();
    // The name kept must be the file just checked: the file in place may have
    // been replaced while it was read.
    if (current && kept && !sameFile(current->fd(), backups.backupPath(0))) {
        backups.abandon();
        throw CollectionChangedError(fullPath(path));
    }

    // The new file keeps its inode and its time through the renames.
    const FileIdentity identity = readAs ? identityOf(next.handle(), written) : FileIdentity();
    if (!next.commit()) {
        if (kept)
            backups.abandon();
        if (next.error() == QFileDevice::WriteError)
            throw StreamWriteError();
        throw FileCreateError(fullPath(path));
    }
    if (kept)
        backups.shift();
    return identity;
}

} // namespace zindra
