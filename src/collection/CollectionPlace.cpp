#include "collection/CollectionPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "database/CheatFile.h"

namespace {

// Anything at the name counts, a broken link or a file that cannot be read
// too: the user's collection is then reported as it is, never passed over
// for the program's, which a save would then put in its place.
bool missing(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
}

} // namespace

CollectionPlace::CollectionPlace(const QString& file) : program_(file), saved_(file) {}

CollectionPlace::CollectionPlace(const QString& programFile, const QString& userFile)
    : program_(programFile), saved_(userFile)
{
}

CollectionPlace CollectionPlace::inFolder(const QString& folder)
{
    return CollectionPlace(zindra::databasePath(folder));
}

CollectionPlace CollectionPlace::ofProgram(const QString& programFolder, const QString& userFolder)
{
    if (folderIsWritable(programFolder))
        return inFolder(programFolder);
    return CollectionPlace(zindra::databasePath(programFolder), zindra::databasePath(userFolder));
}

QString CollectionPlace::readPath() const
{
    return saved_ != program_ && missing(saved_) ? program_ : saved_;
}

void CollectionPlace::makeSaveFolder() const
{
    if (saved_ != program_)
        QDir().mkpath(QFileInfo(saved_).path());
}

QString userCollectionFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zindra");
}

bool folderIsWritable(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}
