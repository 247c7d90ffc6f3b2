#pragma once
// One window's collection: where cheats.dat lives, its entries in title order
// (the model the window's list shows), and the acts on them: reading with
// progress, merging a new cheats file, committing an edited entry, saving.
// The windows only show it and hand it the user's acts. Each window has its
// own; nothing is shared between them but the file.
#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "collection/CollectionPlace.h"
#include "collection/PendingRead.h"
#include "database/FileIdentity.h"
#include "database/LineList.h"
#include "database/Merge.h"
#include "database/TextLines.h"

namespace zindra {
class CollectionLock;
}

class EntryListModel;

// What a build shows of its progress, as the splash window does.
class BuildObserver {
public:
    virtual ~BuildObserver() = default;
    // The file has been read: the scan examines lines 0 .. lastLine.
    virtual void started(long long lastLine) = 0;
    // The list is empty and the scan is about to hold the thread.
    virtual void scanning() = 0;
    // Each line the scan examines: the lines before the first marker line,
    // then each further marker line.
    virtual void examined(std::size_t line) = 0;
    // The build is over after started(), whether it succeeded or failed.
    virtual void finished() = 0;
};

class Collection : public QObject {
    Q_OBJECT
public:
    // The collection in place: where it is read and saved.
    explicit Collection(const CollectionPlace& place, QObject* parent = nullptr);
    // dataDir: the folder of cheats.dat, which is read and saved there.
    explicit Collection(const QString& dataDir, QObject* parent = nullptr);
    ~Collection() override;

    const CollectionPlace& place() const { return place_; }
    // The file the next load reads.
    QString databasePath() const;
    EntryListModel* entries() const { return entries_; }
    std::size_t count() const;

    // For an update of the collection (the update window): holds the
    // collection's lock from now until this object goes, so that no other
    // update, in this process or another, takes it meanwhile; and from the
    // next load on, save() replaces only the file that was read, unchanged.
    // Throws CollectionBusyError when another update holds the collection.
    void holdForUpdate();

    // Reads cheats.dat and replaces every entry with its records, in title
    // order. Fails (FileOpenError, LoadStreamError) before anything changes.
    void load(BuildObserver* observer = nullptr);

    // The next load takes the lines of this reading, begun earlier, instead
    // of reading the file itself, when it is a reading of this collection's
    // file and the load needs no identity of the file (not for an update).
    // It fails as reading the file would have failed then.
    void readAhead(std::unique_ptr<PendingRead> read);

    // Merges the records of a new cheats file, as the lower pane holds it,
    // into the entries (new entries take their places; the ones it extended
    // are ticked). Every line goes into an entry through append.
    zindra::MergeOutcome merge(std::string_view paneText, zindra::LineAppender append);

    // The entry at row takes the edited lines, the first of them its title,
    // and moves to its place. Returns its new row. Throws InvalidEntryError,
    // changing nothing, for a line after the first that holds the marker:
    // saved, it would begin another game.
    int commit(int row, zindra::LineList lines);

    // Writes every entry, in list order, to the place's file for saving,
    // replacing it whole; the file replaced becomes the first backup. Refused
    // when the file that the last load read exists but could not be read:
    // the list would replace the collection with an empty or partial one.
    // For an update, also refused (CollectionChangedError) when the file is
    // no longer the one read, or saved since; a successful save counts as
    // read. Read from the program's folder, an update saves to the user's
    // file only while there is none.
    void save();

private:
    zindra::TextLines readLines(const QString& path, zindra::FileIdentity* identity);

    CollectionPlace place_;
    EntryListModel* entries_;
    QString unread_; // the file the last load could not read, if any
    std::unique_ptr<zindra::CollectionLock> lock_; // held for an update
    // What the update holds at the place's file for saving: what it read or
    // saved last, or no file yet.
    zindra::FileIdentity read_;
    std::unique_ptr<PendingRead> readAhead_; // for the next load
};
