#include "collection/EntryTexts.h"

#include "collection/EntryListModel.h"
#include "collection/SearchFold.h"

namespace zindra::search {

EntryTexts::EntryTexts(const EntryListModel& entries)
{
    // Nothing here reads the text itself: over 100,000 entries that would
    // cost a cache miss each, on the event loop's thread.
    const int rows = entries.rowCount();
    lines_.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const LineList& lines = entries.entry(row).Lines;
        std::string_view text = lines.text();
        if (const auto& document = lines.sharedDocument()) {
            if (documents_.empty() || documents_.back() != document)
                documents_.push_back(document);
        } else {
            text = owned_.emplace_back(text);
        }
        lines_.push_back(text);
    }
}

FoldedRows EntryTexts::fold(const FoldedRows& titles, int threads, std::stop_token stop) const
{
    // Whether each row's first line is left out; each part's thread decides
    // for its own rows, once for both passes over them.
    std::vector<signed char> firstLineIsTitle(lines_.size(), -1);
    return FoldedRows(
        rowCount(),
        [&, this](int row, std::vector<std::string_view>& pieces) {
            std::string_view text = lines_[std::size_t(row)];
            text.remove_suffix(text.empty() ? 0 : 1); // the last '\n': the row ends there anyway
            signed char& skip = firstLineIsTitle[std::size_t(row)];
            const std::size_t end = text.find('\n');
            const std::string_view first = text.substr(0, end);
            if (skip < 0) {
                const std::string_view title = titles.row(row);
                skip = foldedSize(first) == title.size() && folded(first) == title;
            }
            if (skip)
                text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            pieces.push_back(text);
        },
        threads, stop);
}

} // namespace zindra::search
