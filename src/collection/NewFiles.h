#pragma once
// The new cheats files that "Apri" or a drop puts into the lower pane: files
// as given, and every .cht file inside a folder given, one after another in
// the code-point order of their full paths.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "collection/PaneLoad.h"

struct NewFile {
    QString path; // absolute
    // For a .cht file, the title of the record it becomes: its name without
    // ".cht", followed, for a file found inside a folder that was given, by
    // " [<name of the folder that holds it>]". Nothing for any other file,
    // which is read as a cheats file.
    std::optional<QString> chtTitle;
};

// Files as given; for a folder, every .cht file inside it, at any depth.
std::vector<NewFile> newFilesFrom(const QStringList& paths);

// Whether a file's name makes it a .cht file (the suffix in any letter case).
bool isChtFile(const QString& path);

// What the lower pane loads for the files: a .cht file as its record, any
// other as a new cheats file.
std::vector<zindra::PaneSource> paneSources(const std::vector<NewFile>& files);
