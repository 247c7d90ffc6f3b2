#include "database/BackupRotation.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "database/Errors.h"

namespace zindra {
namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat x {};
    struct stat y {};
    return ::lstat(native(a).constData(), &x) == 0 && ::lstat(native(b).constData(), &y) == 0
           && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace

BackupRotation::BackupRotation(const QString& databaseFile)
    : databaseFile_(databaseFile)
{
}

QString BackupRotation::backupPath(int n) const
{
    return databaseFile_ + QLatin1Char('.') + QString::number(n);
}

bool BackupRotation::exists(int n) const
{
    struct stat status {};
    return ::lstat(native(backupPath(n)).constData(), &status) == 0;
}

void BackupRotation::finishInterrupted()
{
    if (!exists(0))
        return;
    // Stopped before the replacement: the pending name is only a second name
    // of the collection, which stays where it is.
    if (sameFile(backupPath(0), databaseFile_))
        ::unlink(native(backupPath(0)).constData());
    else
        shift();
    if (exists(0))
        throw FileCreateError(backupPath(0).toStdString());
}

bool BackupRotation::keepCurrent()
{
    if (::link(native(databaseFile_).constData(), native(backupPath(0)).constData()) == 0)
        return true;
    switch (errno) {
    case ENOENT: // a first save
    case EPERM: // no hard links here (or not for this user's files)
    case EOPNOTSUPP:
    case ENOSYS:
        return false;
    default:
        throw FileCreateError(backupPath(0).toStdString());
    }
}

void BackupRotation::abandon() noexcept
{
    ::unlink(native(backupPath(0)).constData());
}

void BackupRotation::shift() noexcept
{
    if (!exists(0))
        return;
    int free = 1;
    while (free <= kKept && exists(free))
        ++free;
    // Each move fills the free place with the one above it; rename replaces
    // its target in one step, so the oldest goes only as the next takes its
    // place.
    for (int n = std::min(free, kKept); n > 1; --n) {
        if (::rename(native(backupPath(n - 1)).constData(), native(backupPath(n)).constData()) != 0)
            return;
    }
    ::rename(native(backupPath(0)).constData(), native(backupPath(1)).constData());
}

} // namespace zindra
