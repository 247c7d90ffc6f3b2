#include "database/Merge.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include <unicode/uchar.h>

#include "database/RecordScan.h"
#include "database/Utf8.h"

namespace zindra {

namespace {

bool isMarker(std::string_view line) noexcept { return line == kMarker; }

// Simple case folding, one character for one; bytes that are not UTF-8 stay.
void appendFolded(std::string& folded, std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            folded.push_back(char(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
            ++i;
            continue;
        }
        if (const std::optional<char32_t> c = utf8::next(text, i))
            utf8::append(folded, char32_t(u_foldCase(UChar32(*c), U_FOLD_CASE_DEFAULT)));
        else
            folded.push_back(text[i++]);
    }
}

// Where the merge finds an entry again: the first entry in list order for each
// folded title. A new entry is made only when its folded title has no entry
// yet, so it never competes with an older one: later records with that title
// find it, and among existing entries the first in list order is the one with
// the lowest position.
//
// Existing titles are indexed by the hash of their fold, sorted by hash and
// then position: no allocation per title, and the first in list order leads
// each run of equal hashes. A hit is confirmed by folding that title again.
class TitleIndex {
public:
    struct Target {
        bool isNew;
        std::size_t position; // in the list, or in the new entries
    };

    explicit TitleIndex(std::span<CheatEntry* const> list) : list_(list)
    {
        byHash_.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            scratch_.clear();
            appendFolded(scratch_, list[i]->Title);
            byHash_.push_back({hashOf(scratch_), i});
        }
        std::sort(byHash_.begin(), byHash_.end());
    }

    std::optional<Target> find(const std::string& folded)
    {
        const std::size_t hash = hashOf(folded);
        auto it = std::lower_bound(byHash_.begin(), byHash_.end(), Hashed{hash, 0});
        for (; it != byHash_.end() && it->hash == hash; ++it) {
            scratch_.clear();
            appendFolded(scratch_, list_[it->position]->Title);
            if (scratch_ == folded)
                return Target{false, it->position};
        }
        if (auto added = added_.find(folded); added != added_.end())
            return Target{true, added->second};
        return std::nullopt;
    }

    void addNew(std::string folded, std::size_t position) { added_.emplace(std::move(folded), position); }

private:
    struct Hashed {
        std::size_t hash;
        std::size_t position;
        auto operator<=>(const Hashed&) const = default;
    };
    static std::size_t hashOf(std::string_view s) { return std::hash<std::string_view>{}(s); }

    std::span<CheatEntry* const> list_;
    std::vector<Hashed> byHash_;
    std::unordered_map<std::string, std::size_t> added_;
    std::string scratch_;
};

void sortUnique(std::vector<std::size_t>& positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

} // namespace

bool appendLine(LineList& lines, std::string_view line)
{
    const bool endsBlank = !lines.empty() && lines.back().empty();
    if (endsBlank && line.empty())
        return false;
    lines.push_back(line);
    return true;
}

std::vector<std::string_view> paneLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        std::size_t endLength = 0;
        if (byte == '\n') {
            endLength = 1;
        } else if (byte == '\r') {
            endLength = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        } else if (byte == 0xE2 && text.substr(i, 2) == "\xE2\x80"
                   && i + 2 < text.size() && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            endLength = 3; // U+2028, U+2029
        }
        if (endLength == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += endLength;
        start = i;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string foldTitle(std::string_view utf8)
{
    std::string folded;
    appendFolded(folded, utf8);
    return folded;
}

MergeOutcome mergeRecords(std::span<CheatEntry* const> listInOrder,
                          std::span<const std::string_view> lines, LineAppender append)
{
    MergeOutcome outcome;
    TitleIndex index(listInOrder);
    const std::size_t count = lines.size();
    std::string folded;

    std::size_t i = 0;
    while (i < count) {
        if (!isMarker(lines[i]) || (i + 1 < count && isMarker(lines[i + 1]))) {
            ++i; // an ordinary line, or the first of two marker lines in a row
            continue;
        }
        outcome.metRecord = true;
        const std::string_view title = i + 1 < count ? lines[i + 1] : std::string_view();
        const std::size_t textBegin = std::min(i + 2, count);
        std::size_t textEnd = textBegin;
        while (textEnd < count && !isMarker(lines[textEnd]))
            ++textEnd;

        folded.clear();
        appendFolded(folded, title);
        LineList* target = nullptr;
        if (const std::optional<TitleIndex::Target> found = index.find(folded)) {
            ++outcome.gamesChanged;
            if (found->isNew) {
                target = &outcome.added[found->position].Lines;
                outcome.extendedAdded.push_back(found->position);
            } else {
                CheatEntry& entry = *listInOrder[found->position];
                // An entry whose text was emptied by an edit gets its title
                // line back first, or the first merged line would become its
                // title once the collection is saved and read again.
                if (entry.Lines.empty()) {
                    entry.Lines.push_back(entry.Title);
                    ++outcome.linesAdded;
                }
                target = &entry.Lines;
                outcome.extendedExisting.push_back(found->position);
            }
        } else {
            ++outcome.gamesAdded;
            index.addNew(folded, outcome.added.size());
            CheatEntry& entry = outcome.added.emplace_back();
            entry.Title = std::string(title);
            entry.Lines.push_back(title); // always, even when empty
            ++outcome.linesAdded;
            target = &entry.Lines;
        }
        const std::size_t before = target->size();
        for (std::size_t k = textBegin; k < textEnd; ++k)
            append(*target, lines[k]);
        outcome.linesAdded += target->size() - before;

        i = textEnd; // the record's own lines hold no marker line
    }

    sortUnique(outcome.extendedExisting);
    sortUnique(outcome.extendedAdded);
    return outcome;
}

std::string mergeStatusText(const MergeOutcome& outcome)
{
    return std::to_string(outcome.gamesAdded) + " giochi aggiunti - "
        + std::to_string(outcome.gamesChanged) + " giochi modificati - "
        + std::to_string(outcome.linesAdded) + " linee aggiunte";
}

} // namespace zindra
