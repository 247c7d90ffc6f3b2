// The record scan over whatever a database file may hold: the content read as
// the database is (RTF first, then plain text), divided into records.
//
// Checked against a step-by-step scan written from the rules: the same
// entries and the same progress positions. Then the entries are saved in the
// written form and read again: the same entries come back.
#include <cstdint>

#include "FuzzCheck.h"
#include "Reference.h"
#include "SaveCheck.h"
#include "database/CheatFile.h"
#include "database/RecordScan.h"

using namespace zindra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TextLines lines = linesFromContent(bytesOf(data, size));
    std::vector<std::size_t> progress;
    const std::vector<CheatEntry> entries = scanRecords(lines, [&](std::size_t k) { progress.push_back(k); });

    const reference::Scan expected = reference::scan(lines);
    FUZZ_CHECK(entries == expected.entries);
    FUZZ_CHECK(progress == expected.progress);
    for (const CheatEntry& entry : entries)
        FUZZ_CHECK(!entry.Lines.empty() && entry.Title == entry.Lines[0]);

    std::vector<const CheatEntry*> list;
    for (const CheatEntry& entry : entries)
        list.push_back(&entry);
    checkSaveReadsBack(list);
    return 0;
}
