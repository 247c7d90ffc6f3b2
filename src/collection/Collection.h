#pragma once
// One window's collection: where cheats.dat lives, its entries in title order
// (the model the window's list shows), and the acts on them: reading with
// progress, merging a new cheats file, committing an edited entry, saving.
// The windows only show it and hand it the user's acts. Each window has its
// own; nothing is shared between them but the file.
#include <QObject>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "database/LineList.h"
#include "database/Merge.h"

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
    // dataDir: the folder of cheats.dat, the executable's own.
    explicit Collection(const QString& dataDir, QObject* parent = nullptr);
    ~Collection() override;

    // The folder of cheats.dat, and the file itself.
    QString folder() const { return dataDir_; }
    QString databasePath() const;
    EntryListModel* entries() const { return entries_; }
    std::size_t count() const;

    // Reads cheats.dat and replaces every entry with its records, in title
    // order. Fails (FileOpenError, LoadStreamError) before anything changes.
    void load(BuildObserver* observer = nullptr);

    // Merges the records of a new cheats file, as the lower pane holds it,
    // into the entries (new entries take their places; the ones it extended
    // are ticked). Every line goes into an entry through append.
    zindra::MergeOutcome merge(std::string_view paneText, zindra::LineAppender append);

    // The entry at row takes the edited lines, the first of them its title,
    // and moves to its place. Returns its new row. Throws InvalidEntryError,
    // changing nothing, for a line after the first that holds the marker:
    // saved, it would begin another game.
    int commit(int row, zindra::LineList lines);

    // Writes every entry, in list order, to cheats.dat, replacing it whole.
    // Refused when the file exists but could not be read by the last load:
    // the list would replace the collection with an empty or partial one.
    void save() const;

private:
    QString dataDir_;
    EntryListModel* entries_;
    bool unread_ = false;
};
