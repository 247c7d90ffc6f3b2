/*
 * Makes up game entries from seeded pseudo-random streams, turns them into file content and keeps
 * the files on disk. generateGames draws the titles from one stream and each body from a stream of
 * its own; collectionFile encodes the games as plain text or RTF, and the path functions write
 * that content when the file isn't there yet. The generators share no state beyond the Random
 * handed down to them, so their text hangs on the seed and the order of the draws: a draw added or
 * removed changes what follows it in that stream.
 */
#include "CollectionGenerator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "database/CodePage.h"
#include "database/TitleOrder.h"

namespace zindra::bench {
namespace {

// splitmix64: tiny, fast, and the same on every platform and library, unlike
// the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state steps by an odd constant, so it takes all 2^64 values before it repeats; the
    // shifts and multiplications only mix the value returned. Overflow wraps, as unsigned
    // arithmetic does.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }
    // lo .. hi
    std::size_t between(std::size_t lo, std::size_t hi) { return lo + below(hi - lo + 1); }
    // True for p of the 100 values drawn: percent(30) holds for 0 to 29, percent(0) for none. It
    // takes one draw whatever p is.
    bool percent(unsigned p) { return below(100) < p; }
    template <std::size_t N>
    std::string_view pick(const std::array<std::string_view, N>& words) { return words[below(N)]; }

private:
    std::uint64_t state_;
};

constexpr std::uint64_t kSeed = 0x5A494E445241ull; // fixed: the same files on every run

// Strings in these tables need a Windows-1252 form, or the writers below throw. The size in the
// type must match the count: with fewer words the remaining elements would be empty views that
// pick can return.
constexpr std::array<std::string_view, 96> kTitleWords = {
    "Legend", "Zelda", "Mario", "Kart", "Pokémon", "Final", "Fantasy", "Street", "Fighter", "Città",
    "Ñandú", "Œuvre", "Señor", "Tomb", "Raider", "Grand", "Theft", "Auto", "Doom", "Quake",
    "Half-Life", "Resident", "Evil", "Metal", "Gear", "Solid", "Castlevania", "Metroid", "Sonic", "Hedgehog",
    "Crash", "Bandicoot", "Spyro", "Dragon", "Quest", "Kingdom", "Hearts", "Chrono", "Trigger", "Secret",
    "Monkey", "Island", "Indiana", "Jones", "Prince", "Persia", "Lemmings", "Worms", "Rayman", "Tekken",
    "Soulcalibur", "Mortal", "Kombat", "Fußball", "Manager", "Calcio", "Campionato", "Formula", "Rally", "Corsa",
    "Guerra", "Spada", "Cavaliere", "Drago", "Leggenda", "Perché", "Università", "Déjà", "Vu", "Élite",
    "Über", "Ångström", "Zoë", "Café", "Mañana", "Naïve", "Crème", "Brûlée", "Ørsted", "Šarka",
    "Ninja", "Samurai", "Shadow", "Warrior", "Knights", "Empire", "Galaxy", "Star", "Wars", "Trek",
    "Dungeon", "Keeper", "Theme", "Park", "Sim", "Civilization",
};
constexpr std::array<std::string_view, 16> kNumbers = {
    "2", "3", "4", "II", "III", "IV", "64", "2000", "'98", "3D", "Vol. 2", "Deluxe", "Gold", "Plus", "DX", "XL",
};
constexpr std::array<std::string_view, 12> kOpenings = {
    "Premi", "Tieni premuto", "Durante il gioco premi", "Nel menu principale premi", "Alla schermata del titolo premi",
    "Metti in pausa e premi", "Nella schermata delle opzioni inserisci", "Con il secondo joypad premi",
    "Al livello 3 premi", "Scrivi come nome", "Nella città di Rivombrosa premi", "Dopo la sigla premi",
};
constexpr std::array<std::string_view, 14> kButtons = {
    "SU", "GIÙ", "SINISTRA", "DESTRA", "A", "B", "X", "Y", "L", "R", "START", "SELECT", "Z", "C",
};
// The euro sign, curly quotes and ellipsis fall in 0x80 to 0x9F of Windows-1252, where Latin-1 has
// control codes.
constexpr std::array<std::string_view, 16> kEffects = {
    "per avere vite infinite.", "per sbloccare tutti i livelli.", "per l'invincibilità.",
    "per ottenere 99 monete.", "per scegliere il livello.", "per avere tutte le armi.",
    "per giocare con il personaggio segreto.", "per vedere il finale.", "e il gioco sarà più facile.",
    "per munizioni illimitate.", "per i crediti infiniti (€ 999.999).", "per il menu di debug “nascosto”…",
    "per saltare la missione.", "per diventare gigante.", "per la modalità “testa grossa”.", "per l’energia piena.",
};
// The last two notes carry backslashes and braces, the characters appendRtfText has to escape.
constexpr std::array<std::string_view, 10> kNotes = {
    "Funziona solo nella versione europea.", "Nota: il trucco va inserito velocemente.",
    "Se hai sbagliato sentirai un suono.", "Salva la partita prima di provarlo!",
    "Il codice è stato provato sulla versione 1.1.", "Inviato da: Gianni (Perugia).",
    "Le password sono sensibili alle maiuscole.", "ATTENZIONE: può rovinare il salvataggio.",
    "Copia il file in C:\\GIOCHI\\SALVA\\SLOT1.SAV per averlo.", "Struttura del file: {livello} {vite} {punti}.",
};
constexpr std::string_view kCodeLetters = "0123456789ABCDEF";

std::string makeTitle(Random& random)
{
    // One to six words, most titles two to four.
    static constexpr std::array<std::size_t, 12> wordCounts = {1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6};
    // A repeated value is a weight: 2 and 3 fill three of the twelve slots each, 4 and 5 two, 1
    // and 6 one, so the mean is 40 / 12, about 3.3 words.
    const std::size_t words = wordCounts[random.below(wordCounts.size())];
    std::string title;
    for (std::size_t w = 0; w < words; ++w) {
        // Only a title of four words or more can get a colon, before its third word: "Final
        // Fantasy: Dragon Quest". The percent draw is made only there, since && stops at the first
        // false operand.
        if (w > 0)
            title += words > 3 && w == 2 && random.percent(30) ? ": " : " ";
        std::string word(random.pick(kTitleWords));
        if (random.percent(3)) { // a few titles typed in capitals or in lower case
            const bool capitals = random.percent(50);
            // ASCII letters only: the UTF-8 bytes of an accented letter lie outside both ranges
            // and stay, so "Città" in capitals becomes "CITTà".
            for (char& c : word) {
                if (capitals && c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
                else if (!capitals && c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            }
        }
        title += word;
    }
    if (random.percent(35))
        title.append(" ").append(random.pick(kNumbers));
    return title;
}

// Groups of four hexadecimal digits joined by hyphens, such as "3F0A-91BC" for two. codeListGame
// counts on this layout when it takes the hyphen out at index 4.
std::string code(Random& random, std::size_t groups)
{
    std::string out;
    for (std::size_t g = 0; g < groups; ++g) {
        if (g > 0)
            out += '-';
        for (int i = 0; i < 4; ++i)
            out += kCodeLetters[random.below(kCodeLetters.size())];
    }
    return out;
}

std::string sentence(Random& random)
{
    std::string line(random.pick(kOpenings));
    const std::size_t buttons = random.between(1, 7);
    for (std::size_t b = 0; b < buttons; ++b)
        line.append(b == 0 ? " " : ", ").append(random.pick(kButtons));
    line.append(" ").append(random.pick(kEffects));
    return line;
}

std::string longLine(Random& random, std::size_t bytes)
{
    std::string line;
    // bytes is a lower bound: whole sentences or notes are added until it is reached, so the line
    // may run past it by part of the last one.
    while (line.size() < bytes) {
        if (!line.empty())
            line += ' ';
        line += random.percent(70) ? sentence(random) : std::string(random.pick(kNotes));
    }
    return line;
}

// Mostly sentences, notes and codes; some blank lines; one line in 250 long,
// one in 8,000 longer than 4096 characters.
std::string bodyLine(Random& random)
{
    // One draw decides the kind and the limits are cumulative, so a share is the gap to the limit
    // before: 12% blank, 15% codes, 6% indented notes, 15% plain notes, 51.6% sentences, 0.4% long
    // lines. A new kind has to take its share from a neighbour.
    const std::size_t kind = random.below(1000);
    if (kind < 120)
        return {};
    if (kind < 270)
        return "Codice: " + code(random, random.between(1, 3));
    if (kind < 330)
        return "  - " + std::string(random.pick(kNotes)); // indented: spaces are kept
    if (kind < 480)
        return std::string(random.pick(kNotes));
    if (kind < 996)
        return sentence(random);
    if (random.percent(3))
        return longLine(random, random.between(4500, 9000));
    return longLine(random, random.between(300, 1200));
}

// The smallest of three even draws leans to short bodies: it is 0 with a chance of 1 - (40/41)^3,
// about 7%, and 40 only when all three are, once in 68,921.
std::vector<std::string> makeBody(Random& random)
{
    // 0 to 40 lines, short bodies the most common (about 10 lines on average).
    const std::size_t lines
        = std::min({random.between(0, 40), random.between(0, 40), random.between(0, 40)});
    std::vector<std::string> body;
    body.reserve(lines);
    for (std::size_t i = 0; i < lines; ++i)
        body.push_back(bodyLine(random));
    return body;
}

void appendPlainLine(std::string& out, std::string_view utf8)
{
    // npos is taken as success, any other result as a character the code page lacks. The call
    // relies on encode adding to out, which already holds the lines before.
    if (cp1252::encode(utf8, out) != std::string_view::npos)
        throw std::logic_error("generated text outside the code page");
    out += "\r\n";
}

void appendRtfText(std::string& out, std::string_view utf8)
{
    // Encoded into a string of its own first, because escaping works on the Windows-1252 bytes,
    // not on the UTF-8 ones.
    std::string bytes;
    if (cp1252::encode(utf8, bytes) != std::string_view::npos)
        throw std::logic_error("generated text outside the code page");
    static constexpr std::string_view hex = "0123456789abcdef";
    for (const char c : bytes) {
        // char may be signed: without the cast 0xE0 would be negative, miss the test for 0x80 and
        // go out unescaped.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (b >= 0x80) {
            // Such a byte becomes \' and two hex digits: à is 0xE0 and comes out as \'e0. The
            // \ansicpg1252 in rtfFile's header must name the same code page, or readers show other
            // letters.
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
}

std::string plainFile(const std::vector<GeneratedGame>& games)
{
    std::string out;
    // A rough size per game that spares regrowth of the string; a wrong guess costs time, not
    // content.
    out.reserve(games.size() * 560);
    for (const GeneratedGame& game : games) {
        // Marks the start of a record. recordsOf in NewCheatsFiles.cpp looks for these exact five
        // bytes to cut between records.
        out += "-!-\r\n";
        appendPlainLine(out, game.title);
        for (const std::string& line : game.body)
            appendPlainLine(out, line);
    }
    return out;
}

// As a word processor saves it: font and colour tables, titles in bold, codes
// in colour, one paragraph per line.
std::string rtfFile(const std::vector<GeneratedGame>& games)
{
    std::string out;
    out.reserve(games.size() * 640);
    // The first colour entry is left empty, which stands for the default colour, so \cf1 is the
    // green after it. The outer brace opened here is closed after the last game.
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
           "{\\f1\\fmodern\\fcharset0 Courier New;}}\r\n"
           "{\\colortbl ;\\red0\\green128\\blue0;\\red200\\green0\\blue0;}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    for (const GeneratedGame& game : games) {
        // The inner braces end bold and \fs24 with the title, going back to the header's \fs20.
        // The space after \fs24 ends the control word and is not part of the text.
        out += "-!-\\par\r\n{\\b\\fs24 ";
        appendRtfText(out, game.title);
        out += "}\\par\r\n";
        for (const std::string& line : game.body) {
            if (line.starts_with("Codice: ")) {
                out += "Codice: {\\f1\\cf1 ";
                // Skips the eight characters of "Codice: ", already written outside the coloured
                // group.
                appendRtfText(out, std::string_view(line).substr(8));
                out += "}";
            } else {
                appendRtfText(out, line);
            }
            // A line break ends \par here, and readers ignore it. A space in its place would be
            // followed by the same text, but would count as part of the control word.
            out += "\\par\r\n";
        }
    }
    out += "}\r\n";
    return out;
}

// In title order by the root collation, whatever the locale: the same files
// everywhere. (Italian and English add nothing to it for these titles.)
void sortByTitle(std::vector<GeneratedGame>& games)
{
    const TitleOrder titleOrder{std::string()};
    std::vector<std::string> keys(games.size());
    // One key per title, not one per comparison. A key belongs to the index its game has now, so
    // the games must not move until the ranks are sorted.
    for (std::size_t i = 0; i < games.size(); ++i)
        keys[i] = titleOrder.sortKey(games[i].title);
    std::vector<std::size_t> rank(games.size());
    std::iota(rank.begin(), rank.end(), std::size_t(0));
    // Titles can repeat, since makeTitle does not check for it; the stable sort leaves such games
    // in the order they came.
    std::stable_sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<GeneratedGame> sorted;
    sorted.reserve(games.size());
    // rank holds each index once, so no game is moved from twice.
    for (std::size_t i : rank)
        sorted.push_back(std::move(games[i]));
    games = std::move(sorted);
}

// Each description needs a '%' for the group number: without one, find gives npos and replace
// throws. Each also names the word searched for once.
constexpr std::array<std::string_view, 8> kSoldierCodes = {
    "Soldato %: energia infinita", "Soldato % invincibile", "Munizioni infinite per il soldato %",
    "Il soldato % salta più in alto", "Soldato %: tutte le armi", "Vite infinite (soldato %)",
    "Soldato % sempre al livello massimo", "Il soldato % non cade mai",
};

// The codes of a cartridge: groups of a description and three to seven
// codes of an address and a value, a blank line after some.
GeneratedGame codeListGame(std::string title, std::uint64_t seed)
{
    Random random(seed);
    GeneratedGame game{std::move(title), {}};
    game.body.reserve(kBigEntryLines);
    std::size_t group = 0;
    // A group is a description, five codes on average and a blank line one time in ten, so 62,000
    // / 6.1 gives about 10,160 groups. That is little above kBigEntryHits: longer groups would
    // bring the occurrences under it.
    while (game.body.size() < kBigEntryLines) {
        std::string description(random.pick(kSoldierCodes));
        description.replace(description.find('%'), 1, std::to_string(++group));
        game.body.push_back(std::move(description));
        // A code looks like "803F0A91 5C2E": 80 or D0, the first six digits of "3F0A-91BC" without
        // its hyphen, then a value. The size tests cut the last group short, so the body ends at
        // exactly kBigEntryLines.
        for (std::size_t c = random.between(3, 7); c > 0 && game.body.size() < kBigEntryLines; --c)
            game.body.push_back((random.percent(50) ? "80" : "D0") + code(random, 2).erase(4, 1).substr(0, 6) + " "
                                + code(random, 1));
        if (random.percent(10) && game.body.size() < kBigEntryLines)
            game.body.emplace_back();
    }
    return game;
}

} // namespace

std::vector<GeneratedGame> generateGames(std::size_t count, Order order)
{
    // A single stream gives the titles in turn, so before sorting a small collection is the
    // beginning of a larger one. The bodies' seeds use i + 1 because 0 would give game 0 the seed
    // of this stream.
    Random titles(kSeed);
    std::vector<GeneratedGame> games(count);
    for (std::size_t i = 0; i < count; ++i) {
        games[i].title = makeTitle(titles);
        // Each body from its own seed: the same game has the same body in
        // collections of every size.
        Random body(kSeed ^ (0xD1B54A32D192ED03ull * (i + 1)));
        games[i].body = makeBody(body);
    }
    if (order == Order::Sorted)
        sortByTitle(games);
    return games;
}

std::string collectionFile(const std::vector<GeneratedGame>& games, Format format)
{
    return format == Format::Plain ? plainFile(games) : rtfFile(games);
}

// Adds lines until their bytes, plus one per line break, reach the size, so the last line may run
// past it; 0 gives an empty body. The size is part of the seed, so a longer game is not a shorter
// one continued.
GeneratedGame bigGame(std::size_t bytes)
{
    Random random(kSeed + bytes);
    GeneratedGame game{"Enciclopedia dei trucchi: Città Perduta 2000", {}};
    std::size_t size = 0;
    while (size < bytes) {
        game.body.push_back(bodyLine(random));
        size += game.body.back().size() + 1;
    }
    return game;
}

std::string dataDirectory()
{
    // A variable set to nothing counts as unset; otherwise the paths built from it would start at
    // the root folder.
    if (const char* dir = std::getenv("ZINDRA_BENCH_DATA"); dir && *dir)
        return dir;
    return ZINDRA_BENCH_DATA_DIR;
}

std::string collectionPathFor(const std::string& dataDir, std::size_t games, Format format, Order order)
{
    return dataDir + "/" + (format == Format::Plain ? "plain-" : "rtf-") + std::to_string(games)
           + (order == Order::Shuffled ? "-shuffled" : "") + "/cheats.dat";
}

void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Written beside and renamed, so that an interrupted run leaves no half file.
    const std::string temporary = path + ".part";
    // Binary mode, so that the CR LF already in the content is not translated again on Windows.
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + temporary);
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // fclose comes first in the condition, so the file is closed after a short write too. It also
    // flushes the buffer, so its failure can mean lost data.
    if (std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + temporary);
    std::filesystem::rename(temporary, path);
}

std::string collectionPath(std::size_t games, Format format, Order order)
{
    const std::string path = collectionPathFor(dataDirectory(), games, format, order);
    // Only existence is tested: after a change to the generator the old file stays in use until it
    // is deleted.
    if (!std::filesystem::exists(path))
        writeFile(path, collectionFile(generateGames(games, order), format));
    return path;
}

std::vector<GeneratedGame> bigEntryGames()
{
    // None of these games may contain kBigEntryWord: bench_big_entry.cpp waits until the search
    // leaves exactly three rows. Keep the word out of the tables above, kSoldierCodes apart.
    std::vector<GeneratedGame> games = generateGames(2'000, Order::Shuffled);
    games.push_back(codeListGame(kBigEntryTitles[0], kSeed + 1));
    games.push_back(codeListGame(kBigEntryTitles[1], kSeed + 2));
    games.push_back({kBigEntryTitles[2], {"Premi START per avere il soldato d'oro."}});
    sortByTitle(games);
    return games;
}

std::string bigEntryCollectionPathFor(const std::string& dataDir)
{
    return dataDir + "/big-entry/cheats.dat";
}

std::string bigEntryCollectionPath()
{
    const std::string path = bigEntryCollectionPathFor(dataDirectory());
    if (!std::filesystem::exists(path))
        writeFile(path, collectionFile(bigEntryGames(), Format::Plain));
    return path;
}

} // namespace zindra::bench
