#include "database/ParallelLines.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/CodePage.h"
#include "database/LargePages.h"
#include "database/MappedFile.h"
#include "database/Parallel.h"
#include "database/ReadableFile.h"
#include "database/SubstringSearch.h"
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

bool isLineEnd(unsigned char c)
{
    return c == '\n' || c == '\r';
}

// Whether a line begins at the piece's first byte: at the file's start, or
// after a line end (not between the CR and the LF of a CR LF).
bool lineBeginsAtStart(const Piece& piece)
{
    return piece.length > 0
           && (piece.before < 0 || piece.before == '\n' || (piece.before == '\r' && piece.data[0] != '\n'));
}

// Whether the byte at i, a CR, is the first of a CR LF (whose LF may be the
// next piece's first byte).
bool lfFollows(const Piece& piece, std::size_t i)
{
    return i + 1 < piece.length ? piece.data[i + 1] == '\n' : piece.readableAfter > 0 && piece.data[piece.length] == '\n';
}

// The size of the piece's text, decoded from the code page with every line
// end made one '\n' (as writePiece writes it), and how many lines begin in
// it. Counted sixteen bytes at a time in byte-sized counters, summed before
// they overflow.
PieceSize countPiece(const Piece& piece)
{
    const unsigned char* const p = piece.data;
    const std::size_t n = piece.length;
    const cp1252::Utf8Table& utf8 = cp1252::utf8Table();
    std::size_t lf = 0, cr = 0, crlf = 0, extra = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto total = [&](__m128i counters) {
        const __m128i sums = _mm_sad_epu8(counters, zero);
        return std::size_t(_mm_cvtsi128_si64(sums)) + std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    };
    // A match is 0xFF, so subtracting it adds one.
    __m128i lfs = zero, crs = zero, crlfs = zero, highs = zero;
    int blocks = 0;
    // Each block also looks at the byte after it, for the LF of a CR LF.
    for (; i + 16 < n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        const __m128i isCr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
        lfs = _mm_sub_epi8(lfs, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
        crs = _mm_sub_epi8(crs, isCr);
        crlfs = _mm_sub_epi8(crlfs, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, _mm_set1_epi8('\n'))));
        // Every byte from 0x80 up takes one more byte in UTF-8; those from
        // 0x80 to 0x9F that take two more are looked up.
        const __m128i high = _mm_cmplt_epi8(v, zero);
        highs = _mm_sub_epi8(highs, high);
        // Compared as signed: the bytes from 0x80 to 0x9F are below 0xA0.
        if (_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(char(0xA0))))) {
            for (int k = 0; k < 16; ++k) {
                if (p[i + k] >= 0x80 && p[i + k] < 0xA0)
                    extra += utf8.length[p[i + k]] - 2u;
            }
        }
        if (++blocks == 255) {
            lf += total(lfs), cr += total(crs), crlf += total(crlfs), extra += total(highs);
            lfs = crs = crlfs = highs = zero;
            blocks = 0;
        }
    }
    lf += total(lfs), cr += total(crs), crlf += total(crlfs), extra += total(highs);
#endif
    for (; i < n; ++i) {
        lf += p[i] == '\n';
        if (p[i] == '\r') {
            ++cr;
            crlf += lfFollows(piece, i);
        }
        extra += utf8.length[p[i]] - 1u;
    }

    PieceSize size;
    size.bytes = n - crlf + extra;
    // A line begins after every line end, but one after the piece is the
    // next piece's.
    size.lines = std::size_t(lineBeginsAtStart(piece)) + lf + cr - crlf;
    if (n > 0 && (p[n - 1] == '\n' || (p[n - 1] == '\r' && !lfFollows(piece, n - 1))))
        --size.lines;
    // A last line without a line end gets one.
    if (piece.lastOfFile && n > 0 && !isLineEnd(p[n - 1]))
        ++size.bytes;
    return size;
}

// Writes the piece's text at out, which has room for size.bytes (from
// countPiece), and the offset in the document of each line that begins in
// the piece at starts; keeps in startsInPiece where those lines begin in the
// piece. Returns what it wrote.
PieceSize writePiece(const Piece& piece, std::size_t room, char* out, std::size_t textOffset, LineStarts& starts,
                     std::size_t firstLine, std::vector<std::size_t>& startsInPiece)
{
    const unsigned char* const p = piece.data;
    const std::size_t n = piece.length;
    const cp1252::Utf8Table& utf8 = cp1252::utf8Table();
    std::size_t o = 0;
    std::size_t lines = 0;
    const auto lineBegins = [&](std::size_t at) {
        if (at < n) { // a line beginning after the piece is the next piece's
            starts.set(firstLine + lines++, textOffset + o);
            startsInPiece.push_back(at);
        }
    };

    if (lineBeginsAtStart(piece))
        lineBegins(0);
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Plain ASCII sixteen bytes at a time, copied whole where the room
        // allows, and as many of them kept as come before a line end or a
        // byte from 0x80 up.
        if (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const auto special = unsigned(_mm_movemask_epi8(_mm_or_si128(
                v, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))))));
            const std::size_t plain = special ? std::size_t(std::countr_zero(special)) : 16;
            if (o + 16 <= room)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v);
            else
                std::memcpy(out + o, p + i, plain);
            o += plain;
            i += plain;
            if (plain == 16)
                continue;
        }
#endif
        const unsigned char c = p[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 == n && lfFollows(piece, i)) {
                ++i; // the next piece's LF ends the line
                continue;
            }
            out[o++] = '\n';
            i += c == '\r' && i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
            lineBegins(i);
        } else if (c >= 0x80) {
            for (std::size_t k = 0; k < utf8.length[c]; ++k)
                out[o++] = utf8.bytes[c][k];
            ++i;
        } else {
            out[o++] = char(c);
            ++i;
        }
    }
    if (piece.lastOfFile && n > 0 && !isLineEnd(p[n - 1]))
        out[o++] = '\n';
    return {o, lines};
}

// The lines of a piece that hold the needle: where the needle begins in the
// piece's bytes (which go on readableAfter bytes past it), numbered from the
// lines that begin in the piece, the first of them being line firstLine. A
// needle before the piece's first line begins is in the line before it.
void findNeedle(const unsigned char* data, std::size_t length, std::size_t readableAfter, std::string_view needle,
                const std::vector<std::size_t>& startsInPiece, std::size_t firstLine, std::vector<std::size_t>& found)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), length + readableAfter);
    forEachMatch(bytes, needle, [&](std::size_t at) {
        if (at >= length)
            return bytes.size(); // it begins in the next piece
        const auto begun = std::size_t(std::upper_bound(startsInPiece.begin(), startsInPiece.end(), at) - startsInPiece.begin());
        const std::size_t line = firstLine + begun - 1;
        if (found.empty() || found.back() != line)
            found.push_back(line);
        // On from the next line that begins in the piece.
        return begun < startsInPiece.size() ? startsInPiece[begun] : bytes.size();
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

} // namespace

std::optional<TextLines> readPlainLines(int fd, std::uint64_t fileSize, std::string_view needle,
                                        std::size_t pieceBytes, ContentDigest* digest)
{
    if (digest && pieceBytes % ContentDigest::kBlock != 0)
        throw std::invalid_argument("readPlainLines: pieces that are not whole blocks of the digest");
    if (fileSize == 0)
        return TextLines();
    const std::size_t size = std::size_t(fileSize);
    // The file's bytes where the system keeps them: copied out with read(2),
    // twice over, they would cost more than the work on them.
    const std::optional<MappedFile> mapping = MappedFile::map(fd, size);
    if (!mapping)
        return std::nullopt;
    const std::size_t pieces = pieceCount(size, pieceBytes);
    // After a piece: the LF of a CR LF, or the rest of a needle.
    const std::size_t after = std::max<std::size_t>(1, needle.empty() ? 1 : needle.size() - 1);
    std::atomic<bool> changed{false};

    // Piece i with the bytes around it.
    const auto pieceAt = [&](std::size_t i) {
        const std::size_t begin = i * pieceBytes;
        const std::size_t end = std::min(size, begin + pieceBytes);
        Piece piece;
        piece.data = mapping->data() + begin;
        piece.length = end - begin;
        piece.before = begin > 0 ? piece.data[-1] : -1;
        piece.readableAfter = std::min(size, end + after) - end;
        piece.lastOfFile = end == size;
        return piece;
    };
    // A file cut short by another program while it is read ends the work on a
    // piece where it stands; the file is then read again.
    const auto guarded = [&](const std::function<void()>& work) {
        if (!readGuarded(work))
            changed = true;
    };

    // First every piece is counted, then each writes its text and lines in
    // their places, read again: cheaper than keeping the whole file.
    std::vector<PieceSize> sizes(pieces);
    forEachInParallel(pieces, [&](std::size_t i, unsigned) { guarded([&] { sizes[i] = countPiece(pieceAt(i)); }); });
    if (changed)
        return std::nullopt;

    const std::vector<PieceSize> places = placesOf(sizes);
    TextBytes text;
    text.reserve(places.back().bytes);
    // The advice goes before the first touch, which the threads make.
    adviseLargePages(text);
    text.resize(places.back().bytes);
    LineStarts starts;
    starts.resizeForSetting(places.back().lines);

    // The hashes of the digest's blocks, of the bytes that make the text.
    constexpr std::size_t kBlock = ContentDigest::kBlock;
    std::vector<std::uint64_t> hashes(digest ? (size + kBlock - 1) / kBlock : 0);
    // Where lines begin in the piece each thread works on.
    std::vector<std::vector<std::size_t>> startsInPiece(parallelThreads());
    std::vector<std::vector<std::size_t>> found(pieces);
    forEachInParallel(pieces, [&](std::size_t i, unsigned worker) {
        guarded([&] {
            const Piece piece = pieceAt(i);
            std::vector<std::size_t>& startsHere = startsInPiece[worker];
            startsHere.clear();
            const PieceSize written = writePiece(piece, sizes[i].bytes, text.data() + places[i].bytes,
                                                 places[i].bytes, starts, places[i].lines, startsHere);
            if (written != sizes[i]) { // the file changed between the two readings
                changed = true;
                return;
            }
            for (std::size_t at = 0; digest && at < piece.length; at += kBlock) {
                const std::string_view block(reinterpret_cast<const char*>(piece.data) + at,
                                             std::min(kBlock, piece.length - at));
                hashes[(i * pieceBytes + at) / kBlock] = ContentDigest::blockHash(block);
            }
            if (!needle.empty())
                findNeedle(piece.data, piece.length, piece.readableAfter, needle, startsHere, places[i].lines,
                           found[i]);
        });
        // Written: its pages of the file need not stay in memory beside the text.
        mapping->release(i * pieceBytes, pieceBytes);
    });
    if (changed || !sizeUnchanged(fd, fileSize))
        return std::nullopt;
    for (std::size_t at = 0; digest && at < size; at += kBlock)
        digest->addBlockHash(hashes[at / kBlock], std::min(kBlock, size - at));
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
    // A line begins at the start of the text and after every '\n' but the last.
    const auto beginsLine = [&](std::size_t at) { return at == 0 || data[at - 1] == '\n'; };

    std::vector<PieceSize> sizes(pieces);
    forEachInParallel(pieces, [&](std::size_t i, unsigned) {
        const std::size_t begin = i * pieceBytes;
        const std::size_t end = std::min(size, begin + pieceBytes);
        sizes[i].bytes = end - begin;
        sizes[i].lines = textscan::countBytes(data + begin, end - begin, '\n', '\n') - (data[end - 1] == '\n')
                         + beginsLine(begin);
    });
    const std::vector<PieceSize> places = placesOf(sizes);
    LineStarts starts;
    starts.resizeForSetting(places.back().lines);

    std::vector<std::vector<std::size_t>> found(pieces);
    forEachInParallel(pieces, [&](std::size_t i, unsigned) {
        const std::size_t begin = i * pieceBytes;
        const std::size_t end = std::min(size, begin + pieceBytes);
        const std::size_t first = places[i].lines;
        std::size_t next = first;
        if (beginsLine(begin))
            starts.set(next++, begin);
        textscan::forEachLineEndByte(data + begin, end - begin, [&](std::size_t at) {
            if (begin + at + 1 < end)
                starts.set(next++, begin + at + 1);
        });
        if (needle.empty())
            return;
        const std::string_view rest(data + begin, std::min(size, end + needle.size() - 1) - begin);
        forEachMatch(rest, needle, [&](std::size_t at) {
            if (begin + at >= end)
                return rest.size(); // it begins in the next piece
            const std::size_t line = starts.firstAfter(first, next, begin + at) - 1;
            if (found[i].empty() || found[i].back() != line)
                found[i].push_back(line);
            // On from the next line that begins in the piece.
            return line + 1 < next ? starts[line + 1] - begin : rest.size();
        });
    });
    return TextLines::fromLines(std::move(text), std::move(starts), std::string(needle), joinFound(found));
}

} // namespace zindra
