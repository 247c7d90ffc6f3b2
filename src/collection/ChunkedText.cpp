/*
 * Keeps a long text as a row of chunks of whole paragraphs, so that an edit rebuilds only the
 * chunks it touches and the index behind them. Text enters through the builder or replace(), and
 * both leave a '\n' at the end of each chunk; the text's last '\n' is storage only and lies
 * outside size(). Beside its bytes a chunk keeps format runs, lengths without positions, that must
 * add up to the chunk's size. Lookups search the running totals of bytes and paragraphs for the
 * chunk, then scan inside it. recount() must follow any change to the chunks, since those totals
 * and the remembered paragraph start depend on them.
 */
#include "collection/ChunkedText.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zindra {

namespace {

// A chunk is filled up to about this size, and an edit splits one that grows
// past twice it. Small enough that an edit's copy of a chunk costs
// microseconds, big enough that a file of 100 MB is a few thousand chunks.
constexpr std::size_t kChunkBytes = 32 * 1024;
constexpr std::size_t kLargestChunkBytes = 2 * kChunkBytes;
// An edit that leaves a chunk smaller than this joins it to the next one.
constexpr std::size_t kSmallestChunkBytes = kChunkBytes / 4;

// For a stretch that ends with a break, as a chunk does, this is also its number of paragraphs.
std::size_t countBreaks(std::string_view text)
{
    return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// Cuts out the runs for bytes from..to (to excluded), shortening those that cross an edge. Runs of
// 5 bytes in format A and 5 in B, cut from 3 to 7, give 2 of A and 2 of B. An empty range gives no
// runs.
std::vector<FormatRun> sliceRuns(const std::vector<FormatRun>& runs, std::size_t from, std::size_t to)
{
    std::vector<FormatRun> out;
    std::size_t at = 0;
    for (const FormatRun& run : runs) {
        const std::size_t end = at + run.length;
        const std::size_t first = std::max(at, from);
        const std::size_t last = std::min(end, to);
        if (first < last)
            out.push_back({last - first, run.format});
        at = end;
        if (at >= to)
            break;
    }
    return out;
}

// Joins a run to the last one when the formats agree, so runs split at a chunk's edge or by an
// edit become one again; empty runs are dropped.
void appendRun(std::vector<FormatRun>& to, FormatRun run)
{
    if (run.length == 0)
        return;
    if (!to.empty() && to.back().format == run.format)
        to.back().length += run.length;
    else
        to.push_back(run);
}

void appendRuns(std::vector<FormatRun>& to, const std::vector<FormatRun>& runs)
{
    for (const FormatRun& run : runs)
        appendRun(to, run);
}

// The text must hold no '\n': breaks are counted only in endParagraph(), and paragraphBytes_ has
// to stay the length of the unfinished paragraph.
void ChunkedText::Builder::append(std::string_view text, std::uint32_t format)
{
    if (text.empty())
        return;
    // A paragraph that outgrows the chunk goes on in a chunk of its own.
    if (current_.paragraphs > 0 && current_.text.size() + text.size() > kLargestChunkBytes) {
        // Everything before the unfinished paragraph. With 60000 bytes held, 20000 of them
        // unfinished, 10000 more would pass 65536: the first 40000 are flushed and the 20000 go on
        // in the new chunk. paragraphBytes_ stays right, as that chunk holds just this paragraph.
        const std::size_t complete = current_.text.size() - paragraphBytes_;
        Chunk rest{current_.text.substr(complete), sliceRuns(current_.runs, complete, current_.text.size()), 0};
        current_.text.resize(complete);
        current_.runs = sliceRuns(current_.runs, 0, complete);
        flush();
        // Only after flush(), which leaves current_ empty.
        current_ = std::move(rest);
    }
    current_.text.append(text);
    paragraphBytes_ += text.size();
    appendRun(current_.runs, {text.size(), format});
    lastFormat_ = format;
}

void ChunkedText::Builder::endParagraph()
{
    current_.text.push_back('\n');
    // The break takes the format of the text last appended, also when its own paragraph is empty.
    appendRun(current_.runs, {1, lastFormat_});
    ++current_.paragraphs;
    paragraphBytes_ = 0;
    if (current_.text.size() >= kChunkBytes)
        flush();
}

// The caller sees to it that current_ ends with a break.
void ChunkedText::Builder::flush()
{
    bytesBefore_ += current_.text.size();
    current_.text.shrink_to_fit();
    chunks_.push_back(std::move(current_));
    // A moved-from chunk would keep its paragraph count, so a fresh one is put in its place.
    current_ = Chunk();
}

ChunkedText ChunkedText::Builder::finish()
{
    // Ends the last paragraph with the break that is storage only. It may flush the chunk itself,
    // hence the test that follows.
    endParagraph();
    if (!current_.text.empty())
        flush();
    ChunkedText text;
    text.chunks_ = std::move(chunks_);
    text.recount(0);
    *this = Builder();
    return text;
}

ChunkedText::ChunkedText()
{
    // Even an empty text has one chunk with one paragraph, which the chunk lookups rely on.
    chunks_.push_back({"\n", {{1, 0}}, 1});
    recount(0);
}

// Each '\n' ends a paragraph and what follows the last one is a paragraph too, so "a\n" gives two,
// "a" and an empty one.
ChunkedText ChunkedText::fromText(std::string_view text, std::uint32_t format)
{
    Builder builder;
    for (;;) {
        const std::size_t end = text.find('\n');
        builder.append(text.substr(0, end), format);
        if (end == std::string_view::npos)
            break;
        builder.endParagraph();
        text.remove_prefix(end + 1);
    }
    ChunkedText out = builder.finish();
    // An empty text's one paragraph break takes the format too.
    if (out.size() == 0)
        out.chunks_.front().runs = {{1, format}};
    return out;
}

// Rebuilds the totals from the given chunk on; the entries up to and including that chunk's own
// must still be right. There is one entry more than chunks: chunks of 10 and 15 bytes give 0, 10,
// 25.
void ChunkedText::recount(std::size_t fromChunk)
{
    bytesBefore_.resize(chunks_.size() + 1);
    paragraphsBefore_.resize(chunks_.size() + 1);
    if (fromChunk == 0) {
        bytesBefore_[0] = 0;
        paragraphsBefore_[0] = 0;
    }
    for (std::size_t k = fromChunk; k < chunks_.size(); ++k) {
        bytesBefore_[k + 1] = bytesBefore_[k] + chunks_[k].text.size();
        paragraphsBefore_[k + 1] = paragraphsBefore_[k] + chunks_[k].paragraphs;
    }
    // The remembered start may point into a chunk that has changed or moved.
    found_ = Found();
}

std::size_t ChunkedText::chunkOfOffset(std::size_t offset) const
{
    // The grand total is left out of the search, so an offset at or past the end falls in the last
    // chunk. With totals 0, 10, 25, offset 9 is in chunk 0, and 10 and 25 are in chunk 1.
    const auto it = std::upper_bound(bytesBefore_.begin(), bytesBefore_.end() - 1, offset);
    return std::size_t(it - bytesBefore_.begin()) - 1;
}

std::size_t ChunkedText::chunkOfParagraph(std::size_t paragraph) const
{
    const auto it = std::upper_bound(paragraphsBefore_.begin(), paragraphsBefore_.end() - 1, paragraph);
    return std::size_t(it - paragraphsBefore_.begin()) - 1;
}

// Where the paragraph numbered local within chunk k starts, in bytes from the chunk's start. local
// must be below the chunk's paragraph count, or memchr runs out of breaks.
std::size_t ChunkedText::paragraphStart(std::size_t k, std::size_t local) const
{
    const std::string& text = chunks_[k].text;
    std::size_t start = 0;
    std::size_t at = 0;
    // Going on from the last answer makes reading paragraphs in order one step each; an earlier
    // paragraph is counted from the chunk's start again.
    if (found_.chunk == k && found_.local <= local) {
        start = found_.start;
        at = found_.local;
    }
    while (at < local) {
        const void* end = std::memchr(text.data() + start, '\n', text.size() - start);
        start = std::size_t(static_cast<const char*>(end) - text.data()) + 1;
        ++at;
    }
    found_ = {k, local, start};
    return start;
}

// The view points into the chunk's own text, so it must not be kept across an edit.
std::string_view ChunkedText::paragraph(std::size_t n) const
{
    if (n >= paragraphCount())
        throw std::out_of_range("ChunkedText::paragraph");
    const std::size_t k = chunkOfParagraph(n);
    const std::size_t start = paragraphStart(k, n - paragraphsBefore_[k]);
    const std::string& text = chunks_[k].text;
    const std::size_t end = text.find('\n', start);
    return std::string_view(text).substr(start, end - start);
}

// The runs leave out the paragraph's break. An empty paragraph gives one run of length 0 in format
// 0, so callers find at least one run. n must be below paragraphCount().
std::vector<FormatRun> ChunkedText::paragraphFormats(std::size_t n) const
{
    const std::size_t k = chunkOfParagraph(n);
    const std::size_t start = paragraphStart(k, n - paragraphsBefore_[k]);
    const std::size_t end = chunks_[k].text.find('\n', start);
    std::vector<FormatRun> runs = sliceRuns(chunks_[k].runs, start, end);
    if (runs.empty())
        runs.push_back({0, 0});
    return runs;
}

// The format of the byte that starts at offset, so between two runs it is the later one's. At
// size() it is that of the stored last break.
std::uint32_t ChunkedText::formatAt(std::size_t offset) const
{
    if (offset > size())
        throw std::out_of_range("ChunkedText::formatAt");
    const std::size_t k = chunkOfOffset(offset);
    std::size_t at = bytesBefore_[k];
    for (const FormatRun& run : chunks_[k].runs) {
        at += run.length;
        if (offset < at)
            return run.format;
    }
    return 0;
}

// Breaks count as well: one whose format is not 0 is enough.
bool ChunkedText::hasFormats() const noexcept
{
    return std::any_of(chunks_.begin(), chunks_.end(), [](const Chunk& chunk) {
        return std::any_of(chunk.runs.begin(), chunk.runs.end(), [](const FormatRun& run) { return run.format != 0; });
    });
}

// Only the paragraph is checked; position.offset is added as it is.
std::size_t ChunkedText::offsetOf(TextPosition position) const
{
    if (position.paragraph >= paragraphCount())
        throw std::out_of_range("ChunkedText::offsetOf");
    const std::size_t k = chunkOfParagraph(position.paragraph);
    const std::size_t start = paragraphStart(k, position.paragraph - paragraphsBefore_[k]);
    return bytesBefore_[k] + start + position.offset;
}

// An offset on a break belongs to the paragraph it ends: in "ab\ncd", 2 is paragraph 0 at 2, and 3
// is paragraph 1 at 0.
TextPosition ChunkedText::positionOf(std::size_t offset) const
{
    if (offset > size())
        throw std::out_of_range("ChunkedText::positionOf");
    const std::size_t k = chunkOfOffset(offset);
    const std::string_view before = std::string_view(chunks_[k].text).substr(0, offset - bytesBefore_[k]);
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t start = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    return {paragraphsBefore_[k] + countBreaks(before), before.size() - start};
}

std::string ChunkedText::text() const
{
    std::string out;
    out.reserve(bytesBefore_.back());
    for (const Chunk& chunk : chunks_)
        out += chunk.text;
    out.pop_back(); // the last paragraph's break is storage only
    return out;
}

// The stored last break cannot be copied, as to is at most size().
FormattedText ChunkedText::copy(std::size_t from, std::size_t to) const
{
    if (from > to || to > size())
        throw std::out_of_range("ChunkedText::copy");
    FormattedText out;
    out.text.reserve(to - from);
    for (std::size_t k = chunkOfOffset(from); k < chunks_.size() && bytesBefore_[k] < to; ++k) {
        const std::size_t first = std::max(from, bytesBefore_[k]) - bytesBefore_[k];
        const std::size_t last = std::min(to, bytesBefore_[k + 1]) - bytesBefore_[k];
        out.text.append(chunks_[k].text, first, last - first);
        appendRuns(out.runs, sliceRuns(chunks_[k].runs, first, last));
    }
    return out;
}

// Where with has runs, their lengths must add up to its text, or the formats behind the edit
// shift.
void ChunkedText::replace(std::size_t from, std::size_t to, const FormattedText& with)
{
    if (from > to || to > size())
        throw std::out_of_range("ChunkedText::replace");
    std::size_t first = chunkOfOffset(from);
    // When to is a chunk's first byte, that chunk is taken in too: the break before it may be
    // deleted, and its first paragraph then continues the head's. As to stays before the stored
    // last break, the tail is not empty and the merged text ends with a break.
    std::size_t last = chunkOfOffset(to);

    // The chunks from the first to the last, with the edit made, as one.
    Chunk merged;
    const Chunk& head = chunks_[first];
    const std::size_t headBytes = from - bytesBefore_[first];
    const Chunk& tail = chunks_[last];
    const std::size_t tailFrom = to - bytesBefore_[last];
    merged.text.reserve(headBytes + with.text.size() + tail.text.size() - tailFrom);
    merged.text.append(head.text, 0, headBytes);
    merged.text.append(with.text);
    merged.text.append(tail.text, tailFrom);
    merged.runs = sliceRuns(head.runs, 0, headBytes);
    if (with.runs.empty())
        appendRun(merged.runs, {with.text.size(), 0});
    else
        appendRuns(merged.runs, with.runs);
    appendRuns(merged.runs, sliceRuns(tail.runs, tailFrom, tail.text.size()));
    // A small chunk takes in the next one.
    if (merged.text.size() < kSmallestChunkBytes && last + 1 < chunks_.size()) {
        ++last;
        merged.text += chunks_[last].text;
        appendRuns(merged.runs, chunks_[last].runs);
    }

    // Cut again where it grew too big: after a paragraph's break near every
    // kChunkBytes, or after the break that ends a paragraph longer than that.
    std::vector<Chunk> pieces;
    std::string_view rest = merged.text;
    std::size_t at = 0;
    while (rest.size() > kLargestChunkBytes) {
        // With a break every 100 bytes, 100000 bytes are cut into 32700, 32700 and 34600; the last
        // is under the limit and stays whole.
        std::size_t cut = rest.rfind('\n', kChunkBytes - 1);
        if (cut == std::string_view::npos)
            cut = rest.find('\n', kChunkBytes);
        // What is left is a single paragraph, which is not divided however long it is.
        if (cut + 1 >= rest.size())
            break;
        const std::string_view piece = rest.substr(0, cut + 1);
        pieces.push_back({std::string(piece), sliceRuns(merged.runs, at, at + piece.size()), countBreaks(piece)});
        at += piece.size();
        rest.remove_prefix(piece.size());
    }
    if (pieces.empty()) {
        merged.paragraphs = countBreaks(merged.text);
        pieces.push_back(std::move(merged));
    } else {
        pieces.push_back({std::string(rest), sliceRuns(merged.runs, at, merged.text.size()), countBreaks(rest)});
    }

    // The first chunk's place is reused and the others go. head and tail refer into chunks_, so
    // they must not be used from here on.
    chunks_.erase(chunks_.begin() + std::ptrdiff_t(first) + 1, chunks_.begin() + std::ptrdiff_t(last) + 1);
    chunks_[first] = std::move(pieces.front());
    chunks_.insert(chunks_.begin() + std::ptrdiff_t(first) + 1, std::make_move_iterator(pieces.begin() + 1),
                   std::make_move_iterator(pieces.end()));
    // Chunks before the first are untouched, so their totals stand.
    recount(first);
}

// The stored last break is counted, so the sizes add up to size() + 1.
std::vector<std::size_t> ChunkedText::chunkSizes() const
{
    std::vector<std::size_t> sizes;
    for (const Chunk& chunk : chunks_)
        sizes.push_back(chunk.text.size());
    return sizes;
}

} // namespace zindra
