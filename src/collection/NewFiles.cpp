/*
 * Expands the given paths into one sorted list of files, then turns that list into what a pane
 * loads. newFilesFrom settles which files are .cht files and records it as a title. paneSources
 * goes by that title alone, so the suffix is not tested again.
 */
#include "collection/NewFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

#include "database/ChtFile.h"

namespace {

// The name without ".cht".
QString chtName(const QFileInfo& file)
{
    // isChtFile must have passed first: chopped needs at least four characters to drop.
    return file.fileName().chopped(4);
}

} // namespace

bool isChtFile(const QString& path)
{
    return path.endsWith(QStringLiteral(".cht"), Qt::CaseInsensitive) && path.size() > 4;
}

std::vector<NewFile> newFilesFrom(const QStringList& paths)
{
    std::vector<NewFile> files;
    for (const QString& given : paths) {
        const QFileInfo info(given);
        // A path that does not exist is no folder either, so it stays in the list as a file.
        if (!info.isDir()) {
            const QString path = info.absoluteFilePath();
            files.push_back({path, isChtFile(path) ? std::optional<QString>(chtName(info)) : std::nullopt});
            continue;
        }
        // Links to folders are not followed: a link back up would never end.
        QDirIterator found(info.absoluteFilePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QFileInfo file(found.next());
            if (isChtFile(file.fileName()))
                files.push_back({file.absoluteFilePath(),
                                 chtName(file) + QStringLiteral(" [") + file.dir().dirName() + QLatin1Char(']')});
        }
    }
    // UTF-8 compares byte by byte in code-point order; UTF-16 would not past U+FFFF.
    std::vector<std::pair<QByteArray, NewFile>> keyed;
    keyed.reserve(files.size());
    // The path is read before the file is moved: std::move only casts, and emplace_back moves once
    // both arguments are made.
    for (NewFile& file : files)
        keyed.emplace_back(file.path.toUtf8(), std::move(file));
    // A path given twice stays twice, in the order given.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    files.clear();
    for (auto& [key, file] : keyed)
        files.push_back(std::move(file));
    return files;
}

std::vector<zindra::PaneSource> paneSources(const std::vector<NewFile>& files)
{
    std::vector<zindra::PaneSource> sources;
    sources.reserve(files.size());
    for (const NewFile& file : files) {
        zindra::PaneSource& source = sources.emplace_back(zindra::PaneSource{file.path, {}});
        // The function holds its own copy of the title, so it can run after files is gone.
        if (file.chtTitle)
            source.toText = [title = file.chtTitle->toStdString()](std::string_view bytes) {
                return zindra::chtRecord(bytes, title);
            };
    }
    return sources;
}
