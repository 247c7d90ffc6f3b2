#include "database/ParallelLines.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "database/CodePage.h"
#include "database/Errors.h"
#include "database/LargePages.h"
#include "database/Parallel.h"
#include "database/TextScan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zindra {
namespace {

std::size_t pieceCount(std::size_t size, std::size_t pieceBytes)
{
    return (size + pieceBytes - 1) / pieceBytes;
}

// What a piece adds to the document: bytes of text and lines that begin in it.
struct PieceSize {
    std::size_t bytes = 0;
    std::size_t lines = 0;
    bool operator==(const PieceSize&) const = default;
};

// Where each piece's text and lines go: the sums of the pieces before it.
std::vector<PieceSize> placesOf(const std::vector<PieceSize>& sizes)
{
    std::vector<PieceSize> places(sizes.size() + 1);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        places[i + 1] = {places[i].bytes + sizes[i].bytes, places[i].lines + sizes[i].lines};
    return places;
}

// A piece of a plain-text file as read, with the bytes around it that decide
// how its edges read: the byte before (a CR or LF there ends a line, a CR just
// before a LF does not), and after it the bytes that a line end or a needle
// beginning in the piece may reach.
struct Piece {
    const unsigned char* data = nullptr;
    std::size_t length = 0;
    int before = -1;            // -1 at the start of the file
    std::size_t readableAfter = 0;
    bool lastOfFile = false;
};

// The offset of the first CR, LF or byte from 0x80 up in [from, to), or to.
std::size_t nextSpecial(const unsigned char* p, std::size_t from, std::size_t to)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; from + 16 <= to; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        const auto mask = unsigned(_mm_movemask_epi8(_mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)))));
        if (mask)
            return from + std::size_t(std::countr_zero(mask));
    }
#endif
    for (; from < to; ++from) {
        if (p[from] == '\n' || p[from] == '\r' || p[from] >= 0x80)
            break;
    }
    return from;
}

// The piece's text, decoded from the code page with every line end made one
// '\n', as TextLines::fromText gives it. Counts only when Write is false;
// else also writes the text at out and the offset in the document of each
// line that begins in the piece at starts, and keeps in startsInPiece where
// those lines begin in the piece.
template <bool Write>
PieceSize decodePiece(const Piece& piece, char* out, std::size_t textOffset, std::size_t* starts,
                      std::vector<std::size_t>* startsInPiece)
{
    const unsigned char* const p = piece.data;
    const std::size_t n = piece.length;
    const cp1252::Utf8Table& utf8 = cp1252::utf8Table();
    PieceSize size;
    const auto lineBegins = [&](std::size_t at) {
        if constexpr (Write) {
            starts[size.lines] = textOffset + size.bytes;
            startsInPiece->push_back(at);
        }
        ++size.lines;
    };
    const auto put = [&](char c) {
        if constexpr (Write)
            out[size.bytes] = c;
        ++size.bytes;
    };

    if (n > 0 && (piece.before < 0 || piece.before == '\n' || (piece.before == '\r' && p[0] != '\n')))
        lineBegins(0);
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = nextSpecial(p, i, n);
        if constexpr (Write)
            std::memcpy(out + size.bytes, p + i, run - i);
        size.bytes += run - i;
        i = run;
        if (i == n)
            break;
        const unsigned char c = p[i];
        if (c == '\n' || c == '\r') {
            const bool lfFollows = c == '\r' && (i + 1 < n ? p[i + 1] == '\n' : piece.readableAfter > 0 && p[n] == '\n');
            // A CR before a LF is left out: the LF ends the line.
            if (!lfFollows) {
                put('\n');
                if (i + 1 < n) // a line beginning after the piece is the next piece's to count
                    lineBegins(i + 1);
            }
        } else {
            for (std::size_t k = 0; k < utf8.length[c]; ++k)
                put(utf8.bytes[c][k]);
        }
        ++i;
    }
    // A last line without a line end gets one.
    if (piece.lastOfFile && n > 0 && p[n - 1] != '\n' && p[n - 1] != '\r')
        put('\n');
    return size;
}

// The lines of a piece that hold the needle: where the needle begins in the
// piece's bytes (which go on readableAfter bytes past it), numbered from the
// lines that begin in the piece, the first of them being line firstLine. A
// needle before the piece's first line begins is in the line before it.
void findNeedle(const unsigned char* data, std::size_t length, std::size_t readableAfter, std::string_view needle,
                const std::vector<std::size_t>& startsInPiece, std::size_t firstLine, std::vector<std::size_t>& found)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), length + readableAfter);
    textscan::forEachMatch(bytes, length, needle, [&](std::size_t at) {
        const auto begun = std::size_t(std::upper_bound(startsInPiece.begin(), startsInPiece.end(), at) - startsInPiece.begin());
        const std::size_t line = firstLine + begun - 1;
        if (found.empty() || found.back() != line)
            found.push_back(line);
    });
}

// Each piece's lines holding the needle, joined in order; a line that runs
// from one piece into the next is listed once.
std::vector<std::size_t> joinFound(const std::vector<std::vector<std::size_t>>& perPiece)
{
    std::size_t total = 0;
    for (const auto& found : perPiece)
        total += found.size();
    std::vector<std::size_t> joined;
    joined.reserve(total);
    for (const auto& found : perPiece) {
        for (const std::size_t line : found) {
            if (joined.empty() || joined.back() != line)
                joined.push_back(line);
        }
    }
    return joined;
}

// Reads exactly length bytes at offset; false when the file ends before.
bool readAt(int fd, unsigned char* into, std::size_t length, std::size_t offset)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, into, length, off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw LoadStreamError();
        }
        if (got == 0)
            return false;
        into += got;
        length -= std::size_t(got);
        offset += std::size_t(got);
    }
    return true;
}

} // namespace

std::optional<TextLines> readPlainLines(int fd, std::uint64_t fileSize, std::string_view needle,
                                        std::size_t pieceBytes)
{
    if (fileSize == 0)
        return TextLines();
    const std::size_t size = std::size_t(fileSize);
    const std::size_t pieces = pieceCount(size, pieceBytes);
    // After a piece: the LF of a CR LF, or the rest of a needle.
    const std::size_t after = std::max<std::size_t>(1, needle.empty() ? 1 : needle.size() - 1);
    std::atomic<bool> changed{false};

    // Reads piece i with the bytes around it into this thread's buffer.
    const auto readPiece = [&](std::size_t i) -> std::optional<Piece> {
        thread_local std::vector<unsigned char> buffer;
        const std::size_t begin = i * pieceBytes;
        const std::size_t end = std::min(size, begin + pieceBytes);
        const std::size_t from = begin > 0 ? begin - 1 : 0;
        const std::size_t to = std::min(size, end + after);
        buffer.resize(std::max(buffer.size(), pieceBytes + 1 + after));
        if (!readAt(fd, buffer.data(), to - from, from))
            return std::nullopt;
        Piece piece;
        piece.data = buffer.data() + (begin - from);
        piece.length = end - begin;
        piece.before = begin > 0 ? buffer[0] : -1;
        piece.readableAfter = to - end;
        piece.lastOfFile = end == size;
        return piece;
    };

    // First every piece is counted, then each writes its text and lines in
    // their places, read again: cheaper than keeping the whole file.
    std::vector<PieceSize> sizes(pieces);
    forEachInParallel(pieces, [&](std::size_t i) {
        const std::optional<Piece> piece = readPiece(i);
        if (!piece) {
            changed = true;
            return;
        }
        sizes[i] = decodePiece<false>(*piece, nullptr, 0, nullptr, nullptr);
    });
    if (changed)
        return std::nullopt;

    const std::vector<PieceSize> places = placesOf(sizes);
    TextBytes text;
    LineStarts starts;
    text.reserve(places.back().bytes);
    starts.reserve(places.back().lines);
    // The advice goes before the first touch, which the threads make.
    adviseLargePages(text);
    adviseLargePages(starts);
    text.resize(places.back().bytes);
    starts.resize(places.back().lines);

    std::vector<std::vector<std::size_t>> found(pieces);
    forEachInParallel(pieces, [&](std::size_t i) {
        thread_local std::vector<std::size_t> startsInPiece;
        const std::optional<Piece> piece = readPiece(i);
        if (!piece) {
            changed = true;
            return;
        }
        startsInPiece.clear();
        const PieceSize written = decodePiece<true>(*piece, text.data() + places[i].bytes, places[i].bytes,
                                                    starts.data() + places[i].lines, &startsInPiece);
        if (written != sizes[i]) { // the file changed between the two readings
            changed = true;
            return;
        }
        if (!needle.empty())
            findNeedle(piece->data, piece->length, piece->readableAfter, needle, startsInPiece, places[i].lines,
                       found[i]);
    });
    struct stat status{};
    if (changed || ::fstat(fd, &status) != 0 || std::uint64_t(status.st_size) != fileSize)
        return std::nullopt;
    return TextLines::fromLines(std::move(text), std::move(starts), std::string(needle), joinFound(found));
}

TextLines linesOfText(TextBytes text, std::string_view needle, std::size_t pieceBytes)
{
    if (text.empty())
        return TextLines();
    if (std::memchr(text.data(), '\r', text.size()))
        return TextLines::fromText(std::move(text)); // CRs to drop: one thread moves the lines
    if (text.back() != '\n')
        text.push_back('\n'); // a last line without a line end gets one
    const std::size_t size = text.size();
    const std::size_t pieces = pieceCount(size, pieceBytes);
    const char* const data = text.data();
    const auto pieceAt = [&](std::size_t i) {
        const std::size_t begin = i * pieceBytes;
        return std::pair{begin, std::min(size, begin + pieceBytes)};
    };
    // A line begins at the start of the text and after every '\n' but the last.
    const auto beginsLine = [&](std::size_t at) { return at == 0 || data[at - 1] == '\n'; };

    std::vector<PieceSize> sizes(pieces);
    forEachInParallel(pieces, [&](std::size_t i) {
        const auto [begin, end] = pieceAt(i);
        sizes[i].bytes = end - begin;
        sizes[i].lines = textscan::countBytes(data + begin, end - begin, '\n', '\n') - (data[end - 1] == '\n')
                         + beginsLine(begin);
    });
    const std::vector<PieceSize> places = placesOf(sizes);
    LineStarts starts;
    starts.reserve(places.back().lines);
    adviseLargePages(starts);
    starts.resize(places.back().lines);

    std::vector<std::vector<std::size_t>> found(pieces);
    forEachInParallel(pieces, [&](std::size_t i) {
        const auto [begin, end] = pieceAt(i);
        std::size_t* const first = starts.data() + places[i].lines;
        std::size_t* next = first;
        if (beginsLine(begin))
            *next++ = begin;
        textscan::forEachLineEndByte(data + begin, end - begin, [&](std::size_t at) {
            if (begin + at + 1 < end)
                *next++ = begin + at + 1;
        });
        if (needle.empty())
            return;
        const std::string_view rest(data + begin, std::min(size, end + needle.size() - 1) - begin);
        textscan::forEachMatch(rest, end - begin, needle, [&](std::size_t at) {
            const std::size_t line = places[i].lines + std::size_t(std::upper_bound(first, next, begin + at) - first) - 1;
            if (found[i].empty() || found[i].back() != line)
                found[i].push_back(line);
        });
    });
    return TextLines::fromLines(std::move(text), std::move(starts), std::string(needle), joinFound(found));
}

} // namespace zindra
