/*
 * Makes one special file per kind name, with the system call or Qt call that suits it. Something
 * already at the path makes the call fail, so the path must be free.
 */
#include "support/NonRegularFiles.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool makeSocket(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name needs room for its closing zero, which the zeroed structure supplies: with Linux's
    // 108 bytes, the longest path that fits has 107.
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The socket's file stays after it is closed, with nobody listening.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

QStringList nonRegularFileKinds()
{
    return {"fifo", "socket", "zero", "urandom", "folder"};
}

bool makeNonRegularFile(const QString& path, const QString& kind)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == "socket")
        return makeSocket(name);
    // Here path is the new link's own name and the device its target.
    if (kind == "zero" || kind == "urandom")
        return QFile::link("/dev/" + kind, path);
    if (kind == "folder")
        return QDir().mkdir(path);
    return false;
}
