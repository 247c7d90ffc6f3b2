/*
 * Builds both sides of a merge in memory: the sorted list of known games and the text of the new
 * records. All titles are made in one run and then split by position, and the records alternate
 * between the two parts.
 */
#include "MergeWorkload.h"

#include <algorithm>
#include <iterator>
#include <random>

namespace zindra::bench {

namespace {

constexpr std::size_t kTextLines = 6;

// Changes ASCII letters only, so "Città" becomes "CITTà" and its accented letter still matches
// byte for byte.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

} // namespace

MergeWorkload makeMergeWorkload()
{
    static const char* const words[] = {"Legend", "Zelda", "Mario", "Kart", "Pokémon", "Final", "Fantasy",
                                        "Street", "Fighter", "Città", "Ñandú", "Œuvre", "Señor", "Tomb",
                                        "Raider", "Grand", "Theft", "Auto", "Doom", "Quake", "Half-Life"};
    std::mt19937 random(20240601);
    std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < kMergeGames + kMergeRecords / 2; ++i)
        titles.push_back(std::string(words[word(random)]) + " " + words[word(random)] + " " + words[word(random)]
                         + " " + std::to_string(i));
    // Half the records extend known games, half bring new ones.
    std::vector<std::string> known(titles.begin(), titles.begin() + kMergeGames);
    // The number at the end of each title keeps it unique: known games have 0 to 99999, fresh ones
    // 100000 to 109999, so no fresh title is in the list.
    std::vector<std::string> fresh(titles.begin() + kMergeGames, titles.end());
    std::sort(known.begin(), known.end());

    MergeWorkload out;
    out.games.reserve(known.size());
    for (const std::string& title : known) {
        CheatEntry& entry = out.games.emplace_back();
        entry.Title = title;
        entry.Lines.push_back(title);
        for (std::size_t k = 0; k < kTextLines; ++k)
            entry.Lines.push_back("Premi SU, SU, GIU, GIU, SINISTRA, DESTRA per la vita infinita");
    }
    std::uniform_int_distribution<std::size_t> anyKnown(0, kMergeGames - 1);
    for (std::size_t r = 0; r < kMergeRecords; ++r) {
        out.pane += "-!-\n";
        // Even records use each fresh title once, r = 19,998 taking the last, index 9,999. Odd
        // ones draw a known game at random, so one can come up twice.
        out.pane += r % 2 ? upper(known[anyKnown(random)]) : fresh[r / 2];
        out.pane += '\n';
        for (std::size_t k = 0; k < kTextLines; ++k)
            out.pane += k == 3 ? "\n" : "Nel menu principale tieni premuto L e R e scrivi il codice\n";
    }
    return out;
}

} // namespace zindra::bench
