#include "collection/EntryTexts.h"

#include "collection/EntryListModel.h"

namespace zindra::search {

EntryTexts::EntryTexts(const EntryListModel& entries)
{
    const int rows = entries.rowCount();
    texts_.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const CheatEntry& entry = entries.entry(row);
        const bool apart = entry.Lines.empty() || entry.Lines.front() != entry.Title;
        texts_.push_back({entry.Lines, apart ? entry.Title : std::string(), apart});
    }
}

FoldedRows EntryTexts::fold(int threads, std::stop_token stop) const
{
    return FoldedRows(
        rowCount(),
        [this](int row, std::vector<std::string_view>& pieces) {
            const Text& text = texts_[std::size_t(row)];
            if (text.titleApart)
                pieces.push_back(text.title);
            std::string_view lines = text.lines.text();
            lines.remove_suffix(lines.empty() ? 0 : 1); // the last '\n': the row ends there anyway
            pieces.push_back(lines);
        },
        threads, stop);
}

} // namespace zindra::search
