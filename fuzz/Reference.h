#pragma once
// Plain, step-by-step versions of the record scan and the merge, written
// straight from the rules and without any of the indexes that make the real
// ones fast. The fuzz targets compare the two on every input.
#include <string>
#include <string_view>
#include <vector>

#include "database/CheatEntry.h"
#include "database/Merge.h"
#include "database/TextLines.h"

namespace reference {

struct Scan {
    std::vector<zindra::CheatEntry> entries;
    std::vector<std::size_t> progress;
};

// Search from line m for a line holding "-!-", reporting each line examined;
// the line after it is the title (empty past the last line); the body runs up
// to the next marker line; that marker begins the next record unless it is
// the last line.
inline Scan scan(const zindra::TextLines& lines)
{
    const auto marker = [&](std::size_t k) { return lines.line(k).find("-!-") != std::string_view::npos; };
    const std::size_t count = lines.count();
    Scan out;
    std::size_t m = 0;
    for (;;) {
        std::size_t k = m;
        while (k < count) {
            out.progress.push_back(k);
            if (marker(k))
                break;
            ++k;
        }
        if (k >= count)
            break;
        zindra::CheatEntry entry;
        entry.Title = std::string(lines.line(k + 1));
        entry.Lines.push_back(lines.line(k + 1));
        std::size_t j = k + 2;
        for (; j < count && !marker(j); ++j)
            entry.Lines.push_back(lines.line(j));
        out.entries.push_back(std::move(entry));
        if (j >= count - 1) // a marker on the last line begins nothing
            break;
        m = j;
    }
    return out;
}

struct Merge {
    std::vector<zindra::CheatEntry> existing; // the list after the merge
    std::vector<zindra::CheatEntry> added;
    std::vector<bool> existingTicked;
    std::vector<bool> addedTicked;
    bool metRecord = false;
    std::size_t gamesAdded = 0, gamesChanged = 0, linesAdded = 0;
};

// Line by line: a marker line is exactly "-!-"; the first of two marker lines
// in a row starts nothing; a record's title is the next line (empty past the
// last); the first entry whose folded title matches, existing entries first
// in list order, is extended, else a new entry is made; every line goes in
// through appendLine; the walk goes on with the line after the marker.
inline Merge merge(std::vector<zindra::CheatEntry> list, const std::vector<std::string_view>& lines)
{
    Merge out;
    out.existing = std::move(list);
    out.existingTicked.assign(out.existing.size(), false);
    const auto isMarker = [&](std::size_t i) { return i < lines.size() && lines[i] == "-!-"; };
    std::vector<std::string> existingFolded, addedFolded;
    for (const zindra::CheatEntry& entry : out.existing)
        existingFolded.push_back(zindra::foldTitle(entry.Title));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!isMarker(i) || isMarker(i + 1))
            continue;
        out.metRecord = true;
        const std::string_view title = i + 1 < lines.size() ? lines[i + 1] : std::string_view();
        const std::string folded = zindra::foldTitle(title);
        zindra::LineList* target = nullptr;
        for (std::size_t e = 0; !target && e < out.existing.size(); ++e) {
            if (existingFolded[e] == folded) {
                target = &out.existing[e].Lines;
                out.existingTicked[e] = true;
                if (target->empty()) { // emptied by an edit: its title line comes back first
                    target->push_back(out.existing[e].Title);
                    ++out.linesAdded;
                }
            }
        }
        for (std::size_t e = 0; !target && e < out.added.size(); ++e) {
            if (addedFolded[e] == folded) {
                target = &out.added[e].Lines;
                out.addedTicked[e] = true;
            }
        }
        if (target) {
            ++out.gamesChanged;
        } else {
            ++out.gamesAdded;
            zindra::CheatEntry& entry = out.added.emplace_back();
            out.addedTicked.push_back(false);
            addedFolded.push_back(folded);
            entry.Title = std::string(title);
            entry.Lines.push_back(title);
            ++out.linesAdded;
            target = &entry.Lines;
        }
        for (std::size_t k = i + 2; k < lines.size() && !isMarker(k); ++k)
            out.linesAdded += zindra::appendLine(*target, lines[k]) ? 1 : 0;
    }
    return out;
}

} // namespace reference
