#pragma once
// Saving a list: the written form is refused exactly when some entry would not
// read back (a line after its first holding "-!-", or a character the code
// page cannot hold); otherwise it reads back to the same entries, and writing
// those again gives the same bytes.
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/CodePage.h"
#include "database/Errors.h"
#include "database/RecordScan.h"

inline bool readsBackUnchanged(const zindra::CheatEntry& entry)
{
    std::string scratch;
    for (std::size_t i = 0; i < entry.Lines.size(); ++i) {
        const std::string_view line = entry.Lines[i];
        if (i > 0 && line.find("-!-") != std::string_view::npos)
            return false;
        if (zindra::cp1252::encode(line, scratch) != std::string_view::npos)
            return false;
    }
    return !entry.Lines.empty() && entry.Title == entry.Lines[0];
}

inline void checkSaveReadsBack(const std::vector<const zindra::CheatEntry*>& list)
{
    bool allFine = true;
    for (const zindra::CheatEntry* entry : list)
        allFine = allFine && readsBackUnchanged(*entry);

    std::string written;
    try {
        written = zindra::writtenForm(std::span<const zindra::CheatEntry* const>(list));
    } catch (const zindra::InvalidEntryError&) {
        FUZZ_CHECK(!allFine);
        return;
    }
    FUZZ_CHECK(allFine);
    const std::vector<zindra::CheatEntry> back = zindra::scanRecords(zindra::linesFromContent(written));
    FUZZ_CHECK(back.size() == list.size());
    for (std::size_t i = 0; i < back.size(); ++i)
        FUZZ_CHECK(back[i] == *list[i]);
    FUZZ_CHECK(zindra::writtenForm(std::span<const zindra::CheatEntry>(back)) == written);
}
