#pragma once
// Saving a list: the written form is refused exactly when some entry would not
// read back (a line after its first holding "-!-", or bytes that are no
// UTF-8); otherwise it reads back to the same entries, writing those again
// gives the same bytes, and it is in UTF-8 after a byte-order mark exactly
// when some character does not fit the code page.
#include <QByteArrayView>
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
    for (std::size_t i = 0; i < entry.Lines.size(); ++i) {
        const std::string_view line = entry.Lines[i];
        if (i > 0 && line.find("-!-") != std::string_view::npos)
            return false;
        if (!QByteArrayView(line.data(), qsizetype(line.size())).isValidUtf8())
            return false;
    }
    return !entry.Lines.empty() && entry.Title == entry.Lines[0];
}

inline bool fitsCodePage(const zindra::CheatEntry& entry)
{
    std::string scratch;
    for (std::string_view line : entry.Lines) {
        if (zindra::cp1252::encode(line, scratch) != std::string_view::npos)
            return false;
    }
    return true;
}

inline void checkSaveReadsBack(const std::vector<const zindra::CheatEntry*>& list)
{
    bool allFine = true;
    bool codePage = true;
    for (const zindra::CheatEntry* entry : list) {
        allFine = allFine && readsBackUnchanged(*entry);
        codePage = codePage && fitsCodePage(*entry);
    }

    std::string written;
    try {
        written = zindra::writtenForm(std::span<const zindra::CheatEntry* const>(list));
    } catch (const zindra::InvalidEntryError&) {
        FUZZ_CHECK(!allFine);
        return;
    }
    FUZZ_CHECK(allFine);
    FUZZ_CHECK(written.starts_with("\xEF\xBB\xBF") == !codePage);
    const std::vector<zindra::CheatEntry> back = zindra::scanRecords(zindra::linesFromContent(written));
    FUZZ_CHECK(back.size() == list.size());
    for (std::size_t i = 0; i < back.size(); ++i)
        FUZZ_CHECK(back[i] == *list[i]);
    FUZZ_CHECK(zindra::writtenForm(std::span<const zindra::CheatEntry>(back)) == written);
}
