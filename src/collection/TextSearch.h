#pragma once
// Finding the games whose title or lines hold every word of a query, off the
// event loop, in the folded text of the whole list (FoldedRows).
//
// The folded text is made on a worker thread from a snapshot of the entries,
// taken on the event loop's thread: the worker never reads an entry that the
// event loop may be changing. It is made when a search first needs it (or
// when prepare() asks for it), never while the list is being built, and is
// dropped when the list changes; the next search makes it again. A search
// started meanwhile waits for it on the worker, and the event loop goes on.
//
// A newer search gives up the older one, whose result is never reported. A
// result is reported only for the list as it is when it arrives: if the list
// changed while a search ran, the search runs again on the changed list.
#include <QObject>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "collection/SearchQuery.h"

class EntryListModel;

namespace zindra::search {

class TextSearch : public QObject {
    Q_OBJECT
public:
    explicit TextSearch(const EntryListModel& entries, QObject* parent = nullptr);
    // Gives up what runs and waits for the worker to let go.
    ~TextSearch() override;

    // Starts making the folded text if the list as it is has none yet.
    void prepare();
    // Looks for the rows that match query, among `within` (rows of the list
    // as it is now, ascending) when given. Gives up any earlier search.
    void start(const SearchQuery& query, std::optional<std::vector<int>> within = std::nullopt);
    // Gives up the search that runs, if any: nothing is reported for it.
    void cancel();
    bool isSearching() const noexcept { return pending_.has_value(); }

signals:
    // The rows, ascending, of the list as it is now, that match query. None
    // when there was not memory enough for the folded text.
    void finished(const zindra::search::SearchQuery& query, const std::vector<int>& rows);

private:
    struct Index;
    struct Pending {
        SearchQuery query;
        std::optional<std::vector<int>> within;
    };

    void entriesChanged();
    std::shared_ptr<Index> currentIndex();
    void run();
    void searched(quint64 ticket, quint64 version, const std::vector<int>& rows);

    const EntryListModel& entries_;
    // One worker: the folding and the searches run one after another, in the
    // order they were asked for. Each uses both cores inside.
    QThreadPool worker_;
    quint64 version_ = 0; // counts the changes of the list
    quint64 ticket_ = 0;  // counts the searches started
    std::shared_ptr<Index> index_;
    std::stop_source searchStop_;
    std::optional<Pending> pending_;
    bool rerunQueued_ = false;
};

} // namespace zindra::search
