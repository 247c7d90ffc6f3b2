#include "database/CheatWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "database/CodePage.h"
#include "database/Errors.h"
#include "database/LargePages.h"
#include "database/RecordScan.h"
#include "database/SaveSequence.h"
#include "database/TextScan.h"
#include "database/Utf8.h"

namespace zindra {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Before a collection written in UTF-8: what tells the reader its encoding.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class Encoding { CodePage, Utf8 };

// A line or a title as a message quotes it.
std::string excerpt(std::string_view text)
{
    return utf8::excerpt(text, 60);
}

// "la gabola "<title>": la riga <n> <why>", what a refusal says of one entry.
std::string faultOf(const CheatEntry& entry, std::size_t lineIndex, const std::string& why)
{
    std::string fault = "la gabola ";
    if (entry.Title.empty())
        fault += "(senza titolo)";
    else
        fault.append("\"").append(excerpt(entry.Title)).append("\"");
    return fault + ": la riga " + std::to_string(lineIndex + 1) + " " + why;
}

[[noreturn]] void refuse(const CheatEntry& entry, std::size_t lineIndex, const std::string& why)
{
    throw InvalidEntryError("Impossibile salvare " + faultOf(entry, lineIndex, why));
}

std::string describeCharacter(std::string_view line, std::size_t at)
{
    std::size_t next = at;
    const std::optional<char32_t> c = utf8::next(line, next);
    char code[32];
    if (!c) {
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(line[at]));
        return std::string("contiene un byte non valido (") + code + ")";
    }
    std::snprintf(code, sizeof code, "U+%04X", unsigned(*c));
    return "contiene il carattere \"" + std::string(line.substr(at, next - at)) + "\" (" + code
           + "), che il file delle gabole non può contenere";
}

// The checks that name the line at fault: a body line holding the marker, a
// line holding a line break. Run only for an entry where the whole-entry
// search found one of them.
void checkLines(const CheatEntry& entry)
{
    for (std::size_t i = 0; i < entry.Lines.size(); ++i) {
        const std::string_view line = entry.Lines[i];
        if (i > 0 && isDatabaseMarker(line))
            refuse(entry, i, "(\"" + excerpt(line) + "\") contiene \"-!-\" e verrebbe riletta come l'inizio di un'altra gabola");
        if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos)
            refuse(entry, i, "contiene un a capo");
    }
}

// What the file cannot hold at offset `at` of the entry's text, with its line.
std::string characterFault(const CheatEntry& entry, std::string_view text, std::size_t at)
{
    const std::size_t index = std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
    const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t lineStart = start == std::string_view::npos || start >= at ? 0 : start + 1;
    return faultOf(entry, index, describeCharacter(entry.Lines[index], at - lineStart));
}

void put(char*& out, std::string_view bytes)
{
    std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
}

// Throws InvalidEntryError, naming the line, for an entry whose lines would
// not read back as they are.
void checkEntry(const CheatEntry& entry)
{
    if (entry.Lines.empty())
        return;
    const std::string_view text = entry.Lines.text();
    const std::size_t body = text.find('\n') + 1;
    if (text.find('\r') != std::string_view::npos || text.find(kMarker, body) != std::string_view::npos
        || textscan::countBytes(text.data(), text.size(), '\n', '\n') != entry.Lines.size())
        checkLines(entry);
}

bool fitsCodePage(const CheatEntry& entry)
{
    return entry.Lines.empty() || cp1252::firstNotEncodable(entry.Lines.text()) == std::string_view::npos;
}

// The most bytes the entry's record can take: a '\n' becomes two bytes, a
// character at most one per byte of its UTF-8.
std::size_t roomFor(const CheatEntry& entry)
{
    return kMarker.size() + kLineEnd.size() + entry.Lines.text().size() + entry.Lines.size() + kLineEnd.size();
}

// Room past the end of what is written, for a block of 16 bytes copied whole.
constexpr std::size_t kSlack = 16;

// Lines each ended by '\n', written at out with CR LF, as they are.
void putLines(std::string_view text, char*& out)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        put(out, line);
        put(out, kLineEnd);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// Writes the record of an entry that checkEntry passed at out, which has
// roomFor(entry) + kSlack bytes.
void writeEntry(const CheatEntry& entry, Encoding encoding, char*& out)
{
    put(out, kMarker);
    put(out, kLineEnd);
    // A record needs its title line: without one the next marker would be
    // read back as this record's title.
    if (entry.Lines.empty()) {
        put(out, kLineEnd);
        return;
    }
    if (encoding == Encoding::CodePage)
        cp1252::encodeLines(entry.Lines.text(), out);
    else
        putLines(entry.Lines.text(), out);
}

// Checks every entry and picks the encoding of the file: the code page when
// every character fits, else UTF-8, which holds them all. Then only bytes
// that are no text at all are refused, and every entry holding some is named.
template <typename Range, typename Get>
Encoding checkEntries(const Range& entries, Get get)
{
    bool codePage = true;
    for (const auto& e : entries) {
        checkEntry(get(e));
        codePage = codePage && fitsCodePage(get(e));
    }
    if (codePage)
        return Encoding::CodePage;
    std::vector<std::string> faults;
    for (const auto& e : entries) {
        const CheatEntry& entry = get(e);
        const std::string_view text = entry.Lines.empty() ? std::string_view() : entry.Lines.text();
        if (const std::size_t at = utf8::firstIllFormed(text); at != std::string_view::npos)
            faults.push_back(characterFault(entry, text, at));
    }
    if (faults.size() == 1)
        throw InvalidEntryError("Impossibile salvare " + faults.front());
    if (!faults.empty()) {
        std::string message = "Impossibile salvare " + std::to_string(faults.size()) + " gabole:";
        for (const std::string& fault : faults)
            message += "\n" + fault;
        throw InvalidEntryError(message);
    }
    return Encoding::Utf8;
}

template <typename Range, typename Get>
std::string buildWrittenForm(const Range& entries, Get get)
{
    const Encoding encoding = checkEntries(entries, get);
    std::size_t size = kSlack + kByteOrderMark.size();
    for (const auto& e : entries)
        size += roomFor(get(e));
    std::string out;
    out.reserve(size);
    adviseLargePages(out);
    out.resize(size);
    char* end = out.data();
    if (encoding == Encoding::Utf8)
        put(end, kByteOrderMark);
    for (const auto& e : entries)
        writeEntry(get(e), encoding, end);
    out.resize(std::size_t(end - out.data()));
    return out;
}

// The written form of entries that checkEntry passed, a few megabytes at a
// time: built whole, it would be a second copy of the collection in memory.
CollectionBytes writingPieces(std::span<const CheatEntry* const> entries, Encoding encoding)
{
    return [entries, encoding](const std::function<void(std::string_view)>& put) {
        constexpr std::size_t kPiece = std::size_t(8) << 20;
        std::string piece;
        piece.resize(kPiece);
        char* end = piece.data();
        if (encoding == Encoding::Utf8)
            zindra::put(end, kByteOrderMark);
        const auto putPiece = [&] {
            put(std::string_view(piece.data(), std::size_t(end - piece.data())));
            end = piece.data();
        };
        for (const CheatEntry* entry : entries) {
            const std::size_t room = roomFor(*entry) + kSlack;
            if (std::size_t(end - piece.data()) + room > piece.size()) {
                putPiece();
                if (room > piece.size()) { // an entry bigger than a piece has one of its own
                    piece.resize(room);
                    end = piece.data();
                }
            }
            writeEntry(*entry, encoding, end);
        }
        putPiece();
    };
}

} // namespace

std::string writtenForm(std::span<const CheatEntry* const> entries)
{
    return buildWrittenForm(entries, [](const CheatEntry* e) -> const CheatEntry& { return *e; });
}

std::string writtenForm(std::span<const CheatEntry> entries)
{
    return buildWrittenForm(entries, [](const CheatEntry& e) -> const CheatEntry& { return e; });
}

void writeCheatFile(const QString& path, std::span<const CheatEntry* const> entries)
{
    // Everything is checked before the file is touched.
    const Encoding encoding = checkEntries(entries, [](const CheatEntry* e) -> const CheatEntry& { return *e; });
    CollectionLock lock(path);
    replaceCollection(path, writingPieces(entries, encoding), lock, nullptr);
}

FileIdentity writeCheatFile(const QString& path, std::span<const CheatEntry* const> entries, CollectionLock& lock,
                            const FileIdentity& readAs)
{
    const Encoding encoding = checkEntries(entries, [](const CheatEntry* e) -> const CheatEntry& { return *e; });
    return replaceCollection(path, writingPieces(entries, encoding), lock, &readAs);
}

} // namespace zindra
