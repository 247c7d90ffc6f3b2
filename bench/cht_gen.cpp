// Writes a folder of .cht files as the public cheat corpus has them: one file
// per game, one folder per system (some systems in a folder of their maker),
// each cheat with its description, its code and the many other keys of the
// format, which the program ignores.
//   cht_gen FILES [FOLDER]
// FOLDER defaults to <data>/cht-FILES ($ZINDRA_BENCH_DATA, else bench/data);
// it is made anew. The same files on every run. 28,000 files make about 250 MB.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "CollectionGenerator.h"

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }
    bool percent(unsigned p) { return below(100) < p; }
    template <std::size_t N>
    std::string_view pick(const std::array<std::string_view, N>& words) { return words[below(N)]; }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 24> kSystems = {
    "Nintendo - Super Nintendo Entertainment System", "Nintendo - Nintendo Entertainment System",
    "Nintendo - Game Boy", "Nintendo - Game Boy Advance", "Nintendo - Game Boy Color", "Nintendo - Nintendo 64",
    "Nintendo - Nintendo DS", "Sega - Mega Drive - Genesis", "Sega - Master System - Mark III", "Sega - Game Gear",
    "Sega - Saturn", "Sega - Dreamcast", "Sony - PlayStation", "Sony - PlayStation Portable", "NEC - PC Engine",
    "SNK - Neo Geo Pocket Color", "Atari - 2600", "Atari - Lynx", "Bandai - WonderSwan Color", "MAME",
    "FBNeo - Arcade Games", "Commodore - Amiga", "Microsoft - MSX2", "Sharp - X68000",
};
constexpr std::array<std::string_view, 40> kWords = {
    "Legend", "Zelda", "Super", "Mario", "World", "Kart", "Final", "Fantasy", "Street", "Fighter", "Mega", "Man",
    "Castlevania", "Metroid", "Sonic", "Hedgehog", "Dragon", "Quest", "Chrono", "Trigger", "Contra", "Gradius",
    "Ninja", "Gaiden", "Donkey", "Kong", "Country", "Star", "Fox", "Kirby", "Adventure", "Pokémon", "Tetris",
    "Bomberman", "Pac-Man", "Galaga", "Ghosts", "Goblins", "R-Type", "Turok",
};
constexpr std::array<std::string_view, 8> kRegions = {
    "(USA)", "(Europe)", "(Japan)", "(USA, Europe)", "(World)", "(Japan) (Rev 1)", "(Europe) (En,Fr,De)", "(Beta)",
};
constexpr std::array<std::string_view, 20> kDescriptions = {
    "Infinite Lives", "Infinite Health", "Invincibility", "Max Money", "Have All Weapons", "Infinite Time",
    "Level Select", "Moon Jump", "Infinite Ammo", "Start on Last Level", "Always Have Star", "Walk Through Walls",
    "Max Stats", "Infinite Continues", "Infinite Magic", "One Hit Kills", "Have All Items", "Debug Mode",
    "Vite infinite", "Energia piena",
};
// What the corpus holds beside the code page: symbols, Japanese, punctuation.
constexpr std::array<std::string_view, 6> kBeyondCodePage = {
    " ☆", " (無限)", " – P1", " ♪", " Ⅱ", " →",
};

enum class Text { Ascii, BeyondCodePage, CodePage };

void appendCheat(std::string& out, std::size_t n, Random& random, Text kind)
{
    const std::string key = "cheat" + std::to_string(n) + "_";
    std::string description(random.pick(kDescriptions));
    if (random.percent(10))
        description += " (P" + std::to_string(1 + random.below(2)) + ")";
    if (kind == Text::BeyondCodePage && random.percent(20))
        description += random.pick(kBeyondCodePage);
    if (kind == Text::CodePage && random.percent(20))
        description += " (versi\xF3n espa\xF1ola)"; // Windows-1252: no UTF-8
    std::string code;
    for (std::size_t parts = 1 + random.below(4); parts > 0; --parts) {
        char piece[32];
        std::snprintf(piece, sizeof piece, "%s%06llX:%02llX", code.empty() ? "" : "+",
                      static_cast<unsigned long long>(random.next() & 0xFFFFFF),
                      static_cast<unsigned long long>(random.next() & 0xFF));
        code += piece;
    }
    out += key + "desc = \"" + description + "\"\n";
    out += key + "code = \"" + code + "\"\n";
    out += key + "enable = false\n";
    // The keys of the format's memory cheats, which the program ignores.
    for (const char* other : {"address = \"0\"", "address_bit_position = \"255\"", "big_endian = \"false\"",
                              "cheat_type = \"1\"", "handler = \"0\"", "memory_search_size = \"3\"",
                              "repeat_add_to_address = \"1\"", "repeat_add_to_value = \"0\"", "repeat_count = \"1\"",
                              "rumble_port = \"0\"", "rumble_primary_duration = \"0\"", "rumble_primary_strength = \"0\"",
                              "rumble_secondary_duration = \"0\"", "rumble_secondary_strength = \"0\"",
                              "rumble_type = \"0\"", "rumble_value = \"0\"", "value = \"0\""})
        out += key + other + "\n";
    out += "\n";
}

std::string chtFile(Random& random)
{
    // About the corpus's share of files beyond the code page, and a few
    // saved in Windows-1252.
    const Text kind = random.percent(3) ? Text::BeyondCodePage : random.percent(2) ? Text::CodePage : Text::Ascii;
    const std::size_t cheats = 1 + random.below(30);
    std::string text = "cheats = " + std::to_string(cheats) + "\n\n";
    for (std::size_t n = 0; n < cheats; ++n)
        appendCheat(text, n, random, kind);
    if (random.percent(5)) { // saved on another system
        std::string crlf;
        for (char c : text) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        text = crlf;
    }
    if (random.percent(2))
        text = "\xEF\xBB\xBF" + text;
    return text;
}

std::string gameName(Random& random, std::size_t index)
{
    std::string name;
    for (std::size_t words = 1 + random.below(4); words > 0; --words) {
        if (!name.empty())
            name += ' ';
        name += random.pick(kWords);
    }
    // Numbered, so that names never repeat within a system.
    return name + " " + std::to_string(index) + " " + std::string(random.pick(kRegions));
}

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long long files = argc >= 2 ? std::strtoull(argv[1], &end, 10) : 0;
    if (argc < 2 || argc > 3 || !end || *end || files == 0) {
        std::fprintf(stderr, "usage: %s FILES [FOLDER]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder =
        argc == 3 ? fs::path(argv[2]) : fs::path(zindra::bench::dataDirectory()) / ("cht-" + std::to_string(files));
    try {
        fs::remove_all(folder);
        Random random(0x434854ull);
        std::uintmax_t bytes = 0;
        for (std::size_t i = 0; i < files; ++i) {
            const std::string_view system = kSystems[i % kSystems.size()];
            // A maker's systems together in a folder of their own now and then.
            fs::path place = folder;
            if (const std::size_t dash = system.find(" - "); dash != std::string_view::npos && system[0] <= 'N')
                place /= std::string(system.substr(0, dash));
            place /= std::string(system);
            fs::create_directories(place);
            const std::string text = chtFile(random);
            std::ofstream(place / (gameName(random, i) + ".cht"), std::ios::binary) << text;
            bytes += text.size();
        }
        std::printf("%s\t%ju\n", folder.c_str(), bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cht_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
