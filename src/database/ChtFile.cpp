/*
 * Turns the bytes of one cheat file into a single record in two passes. The first walks the lines
 * and stores each recognised value through a pointer that fieldOf hands out into a map keyed by
 * cheat number. The second walks that map, whose order makes the output ascend whatever the order
 * in the input. Parsing works on views into the caller's bytes or into one decoded copy, and text
 * is copied only when a value is stored.
 */
#include "database/ChtFile.h"

#include <QByteArrayView>
#include <charconv>
#include <map>

#include "database/CodePage.h"

namespace zindra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct Cheat {
    std::string description;
    std::string code;
};

// "cheatN_desc" or "cheatN_code": N and which of the two, else nothing.
std::string* fieldOf(std::string_view key, std::map<unsigned long long, Cheat>& cheats)
{
    constexpr std::string_view prefix = "cheat";
    if (!key.starts_with(prefix))
        return nullptr;
    key.remove_prefix(prefix.size());
    unsigned long long n = 0;
    // Leading zeros vanish, so cheat07_desc and cheat7_code meet in entry 7. A key with no digits,
    // or with a number too big for the type, is ignored.
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (error != std::errc() || end == key.data())
        return nullptr;
    const std::string_view field = key.substr(std::size_t(end - key.data()));
    if (field == "_desc")
        return &cheats[n].description;
    if (field == "_code")
        return &cheats[n].code;
    return nullptr;
}

} // namespace

std::string chtRecord(std::string_view bytes, std::string_view title)
{
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    // Declared outside the if because bytes may view it until the loop ends.
    std::string decoded;
    if (!QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8()) {
        decoded = cp1252::decode(bytes);
        bytes = decoded;
    }

    std::map<unsigned long long, Cheat> cheats;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);

        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string* field = fieldOf(trimmed(line.substr(0, equals)), cheats);
        if (!field)
            continue;
        // Quotes inside a value survive: "Say "hi"" gives Say "hi". A lone quote makes open and
        // close equal, so the value is empty, and it still replaces an earlier one.
        const std::size_t open = line.find('"', equals + 1);
        const std::size_t close = line.rfind('"');
        field->assign(open == std::string_view::npos || close <= open
                          ? std::string_view()
                          : trimmed(line.substr(open + 1, close - open - 1)));
    }

    std::string record;
    for (const auto& [n, cheat] : cheats) {
        if (!cheat.description.empty())
            record.append(cheat.description).append("\n");
        if (!cheat.code.empty())
            record.append("    ").append(cheat.code).append("\n");
    }
    if (record.empty())
        return record;
    std::string withTitle;
    withTitle.reserve(record.size() + title.size() + 5);
    withTitle.append("-!-\n").append(title).append("\n").append(record);
    return withTitle;
}

} // namespace zindra
