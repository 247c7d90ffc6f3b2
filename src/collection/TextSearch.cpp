#include "collection/TextSearch.h"

#include <QThread>
#include <mutex>
#include <new>

#include "collection/EntryListModel.h"
#include "collection/EntryTexts.h"

namespace zindra::search {

// The folded text of one state of the list, made by the worker.
struct TextSearch::Index {
    std::stop_source stop;
    std::mutex mutex;
    std::shared_ptr<const FoldedRows> rows; // once made
    bool failed = false;                    // there was not memory enough
};

TextSearch::TextSearch(const EntryListModel& entries, QObject* parent) : QObject(parent), entries_(entries)
{
    worker_.setMaxThreadCount(1);
    // Whatever changes the list may change an entry's text: a merge extends
    // entries and signals only their check marks.
    connect(&entries, &QAbstractItemModel::modelReset, this, &TextSearch::entriesChanged);
    connect(&entries, &QAbstractItemModel::rowsInserted, this, &TextSearch::entriesChanged);
    connect(&entries, &QAbstractItemModel::rowsRemoved, this, &TextSearch::entriesChanged);
    connect(&entries, &QAbstractItemModel::rowsMoved, this, &TextSearch::entriesChanged);
    connect(&entries, &QAbstractItemModel::layoutChanged, this, &TextSearch::entriesChanged);
    connect(&entries, &QAbstractItemModel::dataChanged, this, &TextSearch::entriesChanged);
}

TextSearch::~TextSearch()
{
    searchStop_.request_stop();
    if (index_)
        index_->stop.request_stop();
    worker_.clear();
    worker_.waitForDone();
}

void TextSearch::prepare()
{
    currentIndex();
}

void TextSearch::start(const SearchQuery& query, std::optional<std::vector<int>> within)
{
    pending_ = Pending{query, std::move(within)};
    run();
}

void TextSearch::cancel()
{
    searchStop_.request_stop();
    pending_.reset(); // a result already on its way finds nothing pending
}

void TextSearch::entriesChanged()
{
    ++version_;
    if (index_) {
        index_->stop.request_stop();
        index_.reset();
    }
    if (!pending_)
        return;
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

std::shared_ptr<TextSearch::Index> TextSearch::currentIndex()
{
    if (index_)
        return index_;
    auto index = std::make_shared<Index>();
    worker_.start([index, texts = std::make_shared<const EntryTexts>(entries_), stop = index->stop.get_token()] {
        try {
            auto rows = std::make_shared<const FoldedRows>(texts->fold(QThread::idealThreadCount(), stop));
            std::lock_guard lock(index->mutex);
            if (rows->complete())
                index->rows = std::move(rows);
        } catch (const std::bad_alloc&) {
            std::lock_guard lock(index->mutex);
            index->failed = true;
        }
    });
    index_ = index;
    return index;
}

void TextSearch::run()
{
    searchStop_.request_stop();
    searchStop_ = std::stop_source();
    const quint64 ticket = ++ticket_;
    const quint64 version = version_;
    worker_.start([this, ticket, version, index = currentIndex(), query = pending_->query,
                   within = pending_->within, stop = searchStop_.get_token()] {
        if (stop.stop_requested())
            return;
        std::shared_ptr<const FoldedRows> rows;
        bool failed = false;
        {
            std::lock_guard lock(index->mutex);
            rows = index->rows;
            failed = index->failed;
        }
        // Without the folded text, its making was given up because the list
        // changed (and the search is run again), or memory ran out.
        std::vector<int> found;
        if (rows) {
            const FoldedRows* sources[] = {rows.get()};
            found = rowsMatching(query, sources, within ? &*within : nullptr, stop);
        }
        if (stop.stop_requested() || (!rows && !failed))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, ticket, version, failedIndex = failed ? index.get() : nullptr, found = std::move(found)] {
                if (failedIndex && failedIndex == index_.get())
                    index_.reset(); // the next search tries again
                searched(ticket, version, found);
            },
            Qt::QueuedConnection);
    });
}

void TextSearch::searched(quint64 ticket, quint64 version, const std::vector<int>& rows)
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
