#include "collection/EntrySearch.h"

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "collection/EntryListModel.h"
#include "collection/EntryTexts.h"
#include "collection/FoldedRows.h"

namespace zindra::search {
namespace {

// How many titles are folded in one turn of the event loop when they are
// made ahead of need: few enough that typing and painting never wait on
// them (bench/README.md has figures).
constexpr int kTitlesAtATime = 4096;

// How much less the worker's threads weigh than the event loop's when both
// want a core: a keystroke or a repaint does not wait for a search.
constexpr int kWorkerNiceness = 5;

// On Linux each thread has a nice value of its own, and the threads a thread
// starts take its value: the worker lowers its own once.
void yieldToTheEventLoop()
{
#if defined(__linux__)
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        const pid_t self = gettid();
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, id_t(self));
        if (errno == 0)
            setpriority(PRIO_PROCESS, id_t(self), std::min(nice + kWorkerNiceness, 19));
    }
#endif
}

} // namespace

// The folded lines of one state of the list, made by the worker.
struct EntrySearch::Lines {
    std::stop_source stop;
    mutable std::mutex mutex;
    std::shared_ptr<const FoldedRows> rows; // once made
    bool failed = false;                    // there was not memory enough
};

EntrySearch::EntrySearch(const EntryListModel& entries, QObject* parent) : QObject(parent), entries_(entries)
{
    worker_.setMaxThreadCount(1);
    connect(this, &EntrySearch::resultsReady, this, &EntrySearch::takeResults, Qt::QueuedConnection);
    connect(&entries, &QAbstractItemModel::modelReset, this, &EntrySearch::titlesChanged);
    connect(&entries, &QAbstractItemModel::rowsInserted, this, &EntrySearch::titlesChanged);
    connect(&entries, &QAbstractItemModel::rowsRemoved, this, &EntrySearch::titlesChanged);
    connect(&entries, &QAbstractItemModel::rowsMoved, this, &EntrySearch::titlesChanged);
    connect(&entries, &QAbstractItemModel::layoutChanged, this, &EntrySearch::titlesChanged);
    connect(&entries, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    titlesChanged();
                else
                    entriesChanged(); // a merge extends entries and signals only their check marks
            });
}

EntrySearch::~EntrySearch()
{
    searchStop_.request_stop();
    if (lines_)
        lines_->stop.request_stop();
    worker_.clear();
    worker_.waitForDone();
}

void EntrySearch::startJob(std::function<void()> job)
{
    {
        const std::lock_guard lock(handOverLock_);
        jobs_.push_back(std::move(job));
    }
    worker_.start([this] { runNextJob(); });
}

void EntrySearch::runNextJob()
{
    std::function<void()> job;
    {
        const std::lock_guard lock(handOverLock_);
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    yieldToTheEventLoop();
    job();
}

void EntrySearch::deliver(Result result)
{
    {
        const std::lock_guard lock(handOverLock_);
        results_.push_back(std::move(result));
    }
    emit resultsReady(QPrivateSignal());
}

void EntrySearch::takeResults()
{
    std::vector<Result> results;
    {
        const std::lock_guard lock(handOverLock_);
        results.swap(results_);
    }
    for (const Result& result : results) {
        if (result.failedLines && result.failedLines == lines_.get())
            lines_.reset(); // the next search tries again
        searched(result.ticket, result.version, result.rows);
    }
}

FoldedRows::RowText EntrySearch::titleOf() const
{
    return [this](int row, std::vector<std::string_view>& pieces) { pieces.push_back(entries_.entry(row).Title); };
}

std::shared_ptr<const FoldedRows> EntrySearch::titles()
{
    if (titles_)
        return titles_;
    // The rest at once. Every core helps: the event loop waits for them
    // anyway, and the list does not change meanwhile.
    const int first = titlesSoFar_ ? titlesSoFar_->rowCount() : 0;
    FoldedRows rest(first, entries_.rowCount() - first, titleOf(), QThread::idealThreadCount());
    if (titlesSoFar_) {
        titlesSoFar_->append(std::move(rest));
        rest = std::move(*titlesSoFar_);
        titlesSoFar_.reset();
    }
    titles_ = std::make_shared<const FoldedRows>(std::move(rest));
    return titles_;
}

void EntrySearch::foldTitlesLater()
{
    if (titles_ || titlesQueued_)
        return;
    titlesQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            titlesQueued_ = false;
            foldSomeTitles();
        },
        Qt::QueuedConnection);
}

void EntrySearch::foldSomeTitles()
{
    // A query by title may have folded the rest meanwhile.
    if (!titles_) {
        if (!titlesWanted_ && !linesWanted_ && !searchWaits_)
            return; // no longer wanted since the list changed
        const int first = titlesSoFar_ ? titlesSoFar_->rowCount() : 0;
        FoldedRows some(first, std::min(kTitlesAtATime, entries_.rowCount() - first), titleOf());
        if (titlesSoFar_)
            titlesSoFar_->append(std::move(some));
        else
            titlesSoFar_ = std::move(some);
        if (titlesSoFar_->rowCount() < entries_.rowCount()) {
            foldTitlesLater();
            return;
        }
        titles_ = std::make_shared<const FoldedRows>(std::move(*titlesSoFar_));
        titlesSoFar_.reset();
    }
    if (linesWanted_)
        lines();
    if (searchWaits_)
        run();
}

std::vector<int> EntrySearch::rowsByTitle(const SearchQuery& query, const std::vector<int>* within)
{
    const FoldedRows* sources[] = {titles().get()};
    return rowsMatching(query, sources, within);
}

void EntrySearch::prepareTitles()
{
    titlesWanted_ = true;
    foldTitlesLater();
}

void EntrySearch::prepareLines()
{
    linesWanted_ = true;
    if (titles_)
        lines();
    else
        foldTitlesLater();
}

void EntrySearch::start(const SearchQuery& query, std::optional<std::vector<int>> within)
{
    pending_ = Pending{query, std::move(within)};
    run();
}

void EntrySearch::cancel()
{
    searchStop_.request_stop();
    searchWaits_ = false;
    pending_.reset(); // a result already on its way finds nothing pending
}

std::size_t EntrySearch::bytes() const
{
    std::size_t total = titles_ ? titles_->bytes() : 0;
    if (lines_) {
        std::lock_guard lock(lines_->mutex);
        total += lines_->rows ? lines_->rows->bytes() : 0;
    }
    return total;
}

void EntrySearch::titlesChanged()
{
    titles_.reset();
    titlesSoFar_.reset();
    entriesChanged();
}

void EntrySearch::entriesChanged()
{
    ++version_;
    titlesWanted_ = linesWanted_ = false; // made again when a search needs them
    if (lines_) {
        lines_->stop.request_stop();
        lines_.reset();
    }
    if (!pending_)
        return;
    searchWaits_ = false; // it runs again, from the start
    // The rows it was given are those of the list before the change.
    pending_->within.reset();
    searchStop_.request_stop();
    // Once the change is over: one change of the list can raise several signals.
    if (!rerunQueued_) {
        rerunQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                rerunQueued_ = false;
                if (pending_)
                    run();
            },
            Qt::QueuedConnection);
    }
}

std::shared_ptr<EntrySearch::Lines> EntrySearch::lines()
{
    if (lines_)
        return lines_;
    auto lines = std::make_shared<Lines>();
    startJob([lines, titles = titles(), texts = std::make_shared<const EntryTexts>(entries_),
              stop = lines->stop.get_token()] {
        try {
            auto rows = std::make_shared<const FoldedRows>(texts->fold(*titles, QThread::idealThreadCount(), stop));
            std::lock_guard lock(lines->mutex);
            if (rows->complete())
                lines->rows = std::move(rows);
        } catch (const std::exception&) { // memory ran out, or a text past 4 GB
            std::lock_guard lock(lines->mutex);
            lines->failed = true;
        }
    });
    lines_ = lines;
    return lines;
}

void EntrySearch::run()
{
    searchStop_.request_stop();
    searchStop_ = std::stop_source();
    searchWaits_ = !titles_;
    if (searchWaits_) {
        foldTitlesLater(); // the search runs once they are folded
        return;
    }
    const quint64 ticket = ++ticket_;
    const quint64 version = version_;
    startJob([this, ticket, version, titles = titles_, lines = lines(), query = pending_->query,
              within = pending_->within, stop = searchStop_.get_token()] {
        if (stop.stop_requested())
            return;
        std::shared_ptr<const FoldedRows> rows;
        bool failed = false;
        {
            std::lock_guard lock(lines->mutex);
            rows = lines->rows;
            failed = lines->failed;
        }
        // Without the folded lines, their making was given up because the
        // list changed (and the search runs again), or memory ran out.
        std::vector<int> found;
        if (rows) {
            const FoldedRows* sources[] = {titles.get(), rows.get()};
            try {
                found = rowsMatching(query, sources, within ? &*within : nullptr, stop);
            } catch (const std::exception&) { // memory or threads ran out
                failed = true;
            }
        }
        if (stop.stop_requested() || (!rows && !failed))
            return;
        deliver({ticket, version, failed ? lines.get() : nullptr, std::move(found)});
    });
}

void EntrySearch::searched(quint64 ticket, quint64 version, const std::vector<int>& rows)
{
    if (ticket != ticket_ || !pending_)
        return; // given up for a newer search
    if (version != version_) {
        run(); // the list changed since: its rows are not those of the result
        return;
    }
    const SearchQuery query = pending_->query;
    pending_.reset();
    emit finished(query, rows);
}

} // namespace zindra::search
