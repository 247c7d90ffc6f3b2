#pragma once
// The search's own data over an entry list, and the search in the text.
//
// The titles, folded (FoldedRows), are made on the event loop's thread: a few
// thousand in each turn of the event loop when they are prepared or a search
// in the text asks for them, or all at once when a query by title needs them
// first.
//
// The lines, folded, are made on a worker thread from a snapshot of the
// entries (EntryTexts) taken on the event loop's thread once the titles are
// there: the worker never reads an entry that the event loop may be changing.
// They are made when prepared, or when a search in the text first needs
// them, never while the list is being built, and dropped when the list
// changes; the next search makes them again. A search started meanwhile waits
// for them, and the event loop goes on.
//
// A newer search gives up the older one, whose result is never reported. A
// result is reported only for the list as it is when it arrives: if the list
// changed while a search ran, the search runs again on the changed list.
#include <QObject>
#include <QThreadPool>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "collection/FoldedRows.h"
#include "collection/SearchQuery.h"

class EntryListModel;

namespace zindra::search {

class EntrySearch : public QObject {
    Q_OBJECT
public:
    explicit EntrySearch(const EntryListModel& entries, QObject* parent = nullptr);
    // Gives up what runs and waits for the worker to let go.
    ~EntrySearch() override;

    // The rows whose titles match query, ascending; among `within` (rows of
    // the list, ascending) when given.
    std::vector<int> rowsByTitle(const SearchQuery& query, const std::vector<int>* within = nullptr);

    // Starts making the folded titles, if the list as it is has none yet, so
    // that the first query by title need not wait for them.
    void prepareTitles();
    // The same for the titles and the lines, for the first search in the text.
    void prepareLines();
    // Looks for the rows whose title or lines match query, among `within`
    // (rows of the list as it is now, ascending) when given. Gives up any
    // earlier search.
    void start(const SearchQuery& query, std::optional<std::vector<int>> within = std::nullopt);
    // Gives up the search that runs, if any: nothing is reported for it.
    void cancel();
    bool isSearching() const noexcept { return pending_.has_value(); }

    // The memory the folded titles and lines take now (those being made
    // included once they are done).
    std::size_t bytes() const;

signals:
    // The rows, ascending, of the list as it is now, that match query. None
    // when there was not memory enough for the folded lines.
    void finished(const zindra::search::SearchQuery& query, const std::vector<int>& rows);
    // The worker has results for takeResults.
    void resultsReady(QPrivateSignal);

private:
    struct Lines;
    // A search's rows as the worker hands them back.
    struct Result {
        quint64 ticket;
        quint64 version;
        const Lines* failedLines; // the lines that ran out of memory, if they did
        std::vector<int> rows;
    };
    struct Pending {
        SearchQuery query;
        std::optional<std::vector<int>> within;
    };

    FoldedRows::RowText titleOf() const;
    std::shared_ptr<const FoldedRows> titles();
    void foldTitlesLater();
    void foldSomeTitles();
    std::shared_ptr<Lines> lines();
    void titlesChanged();
    void entriesChanged();
    void run();
    void searched(quint64 ticket, quint64 version, const std::vector<int>& rows);
    // Work goes to the worker and results come back through handOverLock_,
    // a lock that ThreadSanitizer sees, where Qt's queues use locks of Qt's
    // own that it cannot see.
    void startJob(std::function<void()> job);
    void runNextJob();
    void deliver(Result result); // on the worker
    void takeResults();

    const EntryListModel& entries_;
    // One worker: the folding and the searches run one after another, in the
    // order they were asked for. Each uses every core inside.
    QThreadPool worker_;
    std::mutex handOverLock_;
    std::deque<std::function<void()>> jobs_; // in the order of the worker's tasks
    std::vector<Result> results_;
    quint64 version_ = 0; // counts the changes of the list
    quint64 ticket_ = 0;  // counts the searches started
    std::shared_ptr<const FoldedRows> titles_;
    std::optional<FoldedRows> titlesSoFar_; // while they are folded a few at a time
    bool titlesQueued_ = false;
    bool titlesWanted_ = false; // prepared, for the list as it is
    bool linesWanted_ = false;
    bool searchWaits_ = false; // the pending search waits for the titles
    std::shared_ptr<Lines> lines_;
    std::stop_source searchStop_;
    std::optional<Pending> pending_;
    bool rerunQueued_ = false;
};

} // namespace zindra::search
