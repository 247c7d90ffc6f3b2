/*
 * Small helpers for reading, writing and listing files, and an owner for a raw descriptor.
 */
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure too, not just a file that does not open.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

QStringList folderEntries(const QString& dir)
{
    // Without System, QDir would leave out broken links, sockets and pipes.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

OpenFile::OpenFile(const QString& path, int flags) : fd_(::open(QFile::encodeName(path).constData(), flags)) {}

OpenFile::~OpenFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}
