/*
 * Reads cheats.dat into a list model, changes the entries there and writes them back whole,
 * keeping track of whether the file on disk may be replaced. load() records in unread_ and read_
 * what became of the file, and save() consults both: a failed read blocks saving, and for an
 * update the file must still be the one read. An update therefore calls holdForUpdate() before
 * load(), since only a load made with the lock held asks for the file's identity.
 */
#include "collection/Collection.h"

#include <QFileInfo>
#include <vector>

#include "collection/EntryListModel.h"
#include "collection/PendingRead.h"
#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/CollectionLock.h"
#include "database/Errors.h"
#include "database/RecordScan.h"
#include "database/TextLines.h"

namespace {

std::string fullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

// Tells the observer the build is over, however it ends.
class ObservedBuild {
public:
    ObservedBuild(BuildObserver* observer, long long lastLine) : observer_(observer)
    {
        if (observer_)
            observer_->started(lastLine);
    }
    ~ObservedBuild()
    {
        if (observer_)
            observer_->finished();
    }
    // A copy would call finished() a second time.
    ObservedBuild(const ObservedBuild&) = delete;
    ObservedBuild& operator=(const ObservedBuild&) = delete;

    void scanning()
    {
        if (observer_)
            observer_->scanning();
    }
    // The lambda copies the observer pointer rather than this, so it depends on the observer's
    // life and not on the guard's.
    zindra::ScanProgress progress() const
    {
        if (!observer_)
            return {};
        return [observer = observer_](std::size_t line) { observer->examined(line); };
    }

private:
    BuildObserver* observer_;
};

} // namespace

Collection::Collection(const CollectionPlace& place, QObject* parent)
    : QObject(parent), place_(place), entries_(new EntryListModel(this))
{
}

Collection::Collection(const QString& dataDir, QObject* parent)
    : Collection(CollectionPlace::inFolder(dataDir), parent)
{
}

// Defined here, where CollectionLock is a complete type: the header only declares it, and
// unique_ptr needs the whole type to delete it.
Collection::~Collection() = default;

QString Collection::databasePath() const
{
    return place_.readPath();
}

std::size_t Collection::count() const
{
    return std::size_t(entries_->rowCount());
}

void Collection::holdForUpdate()
{
    place_.makeSaveFolder();
    // Kept in a local until the check passes: if it throws, lock_ stays as it was.
    auto lock = std::make_unique<zindra::CollectionLock>(place_.savePath());
    lock->throwIfHeldElsewhere();
    lock_ = std::move(lock);
}

void Collection::load(BuildObserver* observer)
{
    const QString path = databasePath();
    // Until the file has been read, saving must not replace it.
    unread_ = QFileInfo::exists(path) ? path : QString();
    // Reading fails before anything is touched: the entries stay as they were.
    zindra::FileIdentity read;
    const zindra::TextLines lines = readLines(path, lock_ ? &read : nullptr);
    {
        // The cast comes before the subtraction so that an empty file gives -1; ten lines give 9.
        ObservedBuild build(observer, static_cast<long long>(lines.count()) - 1);
        // Should the scan throw after this, the list stays empty, but unread_ still names an
        // existing file and save() refuses.
        entries_->clear();
        build.scanning();
        // One sort for the whole list.
        entries_->setEntries(zindra::scanRecords(lines, build.progress()));
    }
    unread_.clear();
    // Read from the program's folder, the user's file was not there: a save
    // must still find none, or it would replace a collection it never read.
    read_ = path == place_.savePath() ? read : zindra::FileIdentity();
}

void Collection::readAhead(std::unique_ptr<PendingRead> read)
{
    readAhead_ = std::move(read);
}

zindra::TextLines Collection::readLines(const QString& path, zindra::FileIdentity* identity)
{
    // Taken once: a later load reads the file as it is then.
    const std::unique_ptr<PendingRead> ahead = std::move(readAhead_);
    // A reading of another path, or one begun before an update that needs the identity, is dropped
    // unused.
    if (ahead && !identity && ahead->path() == path)
        return ahead->take();
    return zindra::readCheatFile(path, identity);
}

zindra::MergeOutcome Collection::merge(std::string_view paneText, zindra::LineAppender append)
{
    const std::vector<std::string_view> lines = zindra::paneLines(paneText);
    return entries_->merge(lines, append);
}

int Collection::commit(int row, zindra::LineList lines)
{
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (zindra::isDatabaseMarker(lines[i]))
            throw zindra::InvalidEntryError(
                "La riga " + std::to_string(i + 1) + " contiene \"-!-\": una volta salvata, inizierebbe un nuovo "
                "gioco. Correggi la riga e conferma di nuovo con Ctrl+Invio; la gabola non è stata cambiata.");
    }
    // Copied before lines is moved away on the next line.
    std::string title(lines.empty() ? std::string_view() : lines.front());
    entries_->setLines(row, std::move(lines));
    // Last, because the new title may move the entry, and row would then name another one.
    return entries_->setTitle(row, std::move(title));
}

void Collection::save()
{
    if (!unread_.isEmpty())
        throw zindra::Error("DatabaseUnreadError",
                            "Impossibile salvare: " + fullPath(unread_) + " non si è potuto leggere all'apertura di "
                            "questa finestra, e salvare lo sostituirebbe con un elenco vuoto o incompleto. Il file "
                            "non è stato toccato.");
    const QString path = place_.savePath();
    place_.makeSaveFolder();
    // The identity returned becomes read_, so a second save in the same update is checked against
    // the file this one wrote.
    if (lock_)
        read_ = zindra::writeCheatFile(path, entries_->entriesInOrder(), *lock_, read_);
    else
        zindra::writeCheatFile(path, entries_->entriesInOrder());
}
