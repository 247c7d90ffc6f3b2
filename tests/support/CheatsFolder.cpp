/*
 * Keeps one cheats.dat in a temporary folder, where writing, copying and removal all find it
 * through databasePath().
 */
#include "support/CheatsFolder.h"

#include <QDir>
#include <QFile>

CheatsFolder::CheatsFolder() = default;

QString CheatsFolder::databasePath() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("cheats.dat"));
}

bool CheatsFolder::write(const QByteArray& bytes)
{
    QFile file(databasePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool CheatsFolder::copyFrom(const QString& sourcePath)
{
    // QFile::copy refuses to overwrite, so an earlier database has to go first; with none there,
    // the failed removal does no harm.
    QFile::remove(databasePath());
    return QFile::copy(sourcePath, databasePath());
}

bool CheatsFolder::removeDatabase()
{
    return QFile::remove(databasePath());
}

QByteArray crlfLines(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}
