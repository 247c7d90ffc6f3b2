#pragma once
// The lines of every entry of a list as they are at one moment, for a worker
// thread to fold while the list goes on changing on the event loop's thread.
// Lines read from a file stay where they are, in the file's text, which is
// never changed once shared: taking this copies only the lines that entries
// own (those an edit or a merge changed).
#include <deque>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "collection/FoldedRows.h"
#include "database/LineList.h"

class EntryListModel;

namespace zindra::search {

class EntryTexts {
public:
    // Taken on the thread that owns the list.
    explicit EntryTexts(const EntryListModel& entries);

    int rowCount() const noexcept { return int(lines_.size()); }
    // The folded lines of each row, in up to `threads` parts side by side.
    // A first line that folds as the row's title in `titles` does is left
    // out: it is found there.
    FoldedRows fold(const FoldedRows& titles, int threads, std::stop_token stop = {}) const;

private:
    std::vector<std::shared_ptr<const SharedLines>> documents_; // the shared texts the views lie in
    std::deque<std::string> owned_;                            // copies of owned lines (no element moves)
    std::vector<std::string_view> lines_;                      // each row's lines, '\n' after each
};

} // namespace zindra::search
