// The merge of arbitrary pane text into a list.
//
// Input: a database's content, a line "%%", then the lower pane's text (all
// of it is pane text when there is no such line). The database's records make
// the list; the pane text is merged into it.
//
// Checked against a step-by-step merge written from the rules: the same new
// entries, the same lines in every entry, the same ticks and counters. Then
// the merged list is saved: refused exactly when an entry would not read back,
// and otherwise read back unchanged.
#include <cstdint>

#include "FuzzCheck.h"
#include "Reference.h"
#include "SaveCheck.h"
#include "database/CheatFile.h"
#include "database/Merge.h"
#include "database/RecordScan.h"

using namespace zindra;

namespace {

std::vector<bool> ticks(const std::vector<std::size_t>& positions, std::size_t size)
{
    std::vector<bool> out(size, false);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        FUZZ_CHECK(positions[i] < size);
        FUZZ_CHECK(i == 0 || positions[i - 1] < positions[i]); // ascending, each once
        out[positions[i]] = true;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = bytesOf(data, size);
    std::string_view database, pane = input;
    if (const std::size_t split = input.find("\n%%\n"); split != std::string_view::npos) {
        database = input.substr(0, split);
        pane = input.substr(split + 4);
    }

    std::vector<CheatEntry> list = scanRecords(linesFromContent(database));
    const std::vector<std::string_view> lines = paneLines(pane);
    const reference::Merge expected = reference::merge(list, lines);

    std::vector<CheatEntry*> rows;
    for (CheatEntry& entry : list)
        rows.push_back(&entry);
    const MergeOutcome outcome = mergeRecords(rows, lines);

    FUZZ_CHECK(list == expected.existing);
    FUZZ_CHECK(outcome.added == expected.added);
    FUZZ_CHECK(ticks(outcome.extendedExisting, list.size()) == expected.existingTicked);
    FUZZ_CHECK(ticks(outcome.extendedAdded, outcome.added.size()) == expected.addedTicked);
    FUZZ_CHECK(outcome.metRecord == expected.metRecord);
    FUZZ_CHECK(outcome.gamesAdded == expected.gamesAdded && outcome.gamesAdded == outcome.added.size());
    FUZZ_CHECK(outcome.gamesChanged == expected.gamesChanged);
    FUZZ_CHECK(outcome.linesAdded == expected.linesAdded);

    std::vector<const CheatEntry*> merged;
    for (const CheatEntry& entry : list)
        merged.push_back(&entry);
    for (const CheatEntry& entry : outcome.added)
        merged.push_back(&entry);
    checkSaveReadsBack(merged);
    return 0;
}
