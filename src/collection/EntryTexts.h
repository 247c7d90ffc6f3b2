#pragma once
// The text of every entry of a list as it is at one moment, for a worker
// thread to fold while the list goes on changing on the event loop's thread.
// Lines read from a file are shared, not copied: taking it costs little.
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "collection/FoldedRows.h"
#include "database/LineList.h"

class EntryListModel;

namespace zindra::search {

class EntryTexts {
public:
    // Taken on the thread that owns the list.
    explicit EntryTexts(const EntryListModel& entries);

    int rowCount() const noexcept { return int(texts_.size()); }
    // The folded text of each row: its title and its lines, in up to
    // `threads` parts side by side.
    FoldedRows fold(int threads, std::stop_token stop = {}) const;

private:
    struct Text {
        LineList lines;
        std::string title; // only when it is not the first line (an edit can make them differ)
        bool titleApart = false;
    };
    std::vector<Text> texts_;
};

} // namespace zindra::search
