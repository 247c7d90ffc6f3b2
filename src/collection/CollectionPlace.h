#pragma once
// Where a collection is read and where it is saved.
//
// Mostly one file: cheats.dat in the program's folder, or a file named on the
// command line. A program installed for everyone lives in a folder that its
// users cannot write, though; there each user keeps a collection of their own
// in their data folder: it is read once it exists, the program's until then,
// and every save goes to it. So the program's collection stays everyone's
// starting point, and nobody needs to be root to keep theirs.
#include <QString>

class CollectionPlace {
public:
    // A collection read and saved in this one file.
    explicit CollectionPlace(const QString& file);
    // The program's collection, shared: the user's file when it exists, else
    // the program's; saved to the user's.
    CollectionPlace(const QString& programFile, const QString& userFile);

    // cheats.dat in the folder, read and saved there.
    static CollectionPlace inFolder(const QString& folder);
    // The collection of the program in programFolder: its cheats.dat, unless
    // the system says the folder cannot be written by this process; then the
    // shared one, the user's own being cheats.dat in userFolder.
    static CollectionPlace ofProgram(const QString& programFolder, const QString& userFolder);

    // The file a load reads now: asks whether the user's file exists yet.
    QString readPath() const;
    // The file a save replaces (or makes); its lock and backups lie beside it.
    QString savePath() const { return saved_; }

    // Makes the folder of the user's file when it is missing, so that the
    // collection's lock and the save have a place; when it cannot be made,
    // the save reports that it cannot create the file. Nothing for a place
    // of one file, whose folder is there or is a failure to report.
    void makeSaveFolder() const;

private:
    QString program_; // read until the saved file exists
    QString saved_;
};

// zindra's folder in the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share): where the user's own collection is kept.
QString userCollectionFolder();

// Whether this process may make and replace files in the folder, as the
// system answers (permissions, access lists, a read-only mount): root too
// may be refused.
bool folderIsWritable(const QString& folder);
