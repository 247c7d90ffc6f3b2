#include "collection/PaneLoad.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <system_error>
#include <unordered_map>

#include "database/CheatFile.h"
#include "database/CodePage.h"
#include "database/LargePages.h"
#include "database/ReadableFile.h"
#include "database/Utf8.h"

namespace zindra {

namespace {

// How much is read, or decoded, between two reports of progress.
constexpr std::size_t kProgressStep = std::size_t(1) << 20;

class Progress {
public:
    explicit Progress(std::atomic<std::uint64_t>* counter) : counter_(counter) {}
    void add(std::uint64_t bytes)
    {
        if (counter_)
            counter_->fetch_add(bytes, std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint64_t>* counter_;
};

// The whole file, read in pieces so that the progress moves meanwhile, into
// room for what it held when opened and a little more, to see that it ends
// there: a folder of thousands of small files must not cost a megabyte each.
TextBytes readWithProgress(const QString& path, Progress& progress)
{
    constexpr std::size_t kSlack = 4096;
    const ReadableFile file(path);
    const auto expected = std::size_t(file.sizeWhenOpened());
    TextBytes bytes;
    bytes.reserve(expected + kSlack);
    adviseLargePages(bytes);
    std::size_t used = 0;
    std::size_t reported = 0; // never past the size the total counted
    for (;;) {
        const std::size_t room = std::max(bytes.capacity() - used, kSlack);
        const std::size_t piece = std::min(room, kProgressStep);
        bytes.resize(used + piece);
        const std::size_t got = readUpTo(file.fd(), bytes.data() + used, piece, used);
        used += got;
        const std::size_t step = std::min(got, expected - reported);
        progress.add(step);
        reported += step;
        if (got < piece)
            break;
    }
    bytes.resize(used);
    return bytes;
}

// Appends text to the paragraphs, a line end (CR LF, lone CR, LF, and in
// UTF-8 text U+2029) ending each paragraph as a text document's own
// insertion of text does; a line break (U+2028) stays in its paragraph.
// decode: each line's bytes into UTF-8 (the code page), or nothing (UTF-8).
template <typename Decode>
void appendLines(ChunkedText::Builder& builder, std::string_view text, std::uint32_t format, bool utf8,
                 Progress* progress, Decode decode)
{
    std::size_t reported = 0;
    std::size_t start = 0;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const char c = text[i];
        std::size_t endLength = 0;
        if (c == '\n')
            endLength = 1;
        else if (c == '\r')
            endLength = i + 1 < size && text[i + 1] == '\n' ? 2 : 1;
        else if (utf8 && c == '\xE2' && i + 2 < size && text[i + 1] == '\x80' && text[i + 2] == '\xA9')
            endLength = 3;
        if (endLength == 0) {
            ++i;
            continue;
        }
        decode(builder, text.substr(start, i - start), format);
        builder.endParagraph();
        i += endLength;
        start = i;
        if (progress && i - reported >= kProgressStep) {
            progress->add(i - reported);
            reported = i;
        }
    }
    decode(builder, text.substr(start), format);
    if (progress)
        progress->add(size - reported);
}

void appendUtf8(ChunkedText::Builder& builder, std::string_view text, std::uint32_t format, Progress* progress)
{
    appendLines(builder, text, format, true, progress,
                [](ChunkedText::Builder& b, std::string_view line, std::uint32_t f) { b.append(line, f); });
}

void appendCodePage(ChunkedText::Builder& builder, std::string_view text, Progress& progress)
{
    std::string decoded;
    appendLines(builder, text, 0, false, &progress,
                [&decoded](ChunkedText::Builder& b, std::string_view line, std::uint32_t format) {
                    if (cp1252::firstNonAscii(line) == line.size()) {
                        b.append(line, format);
                        return;
                    }
                    decoded.assign(line);
                    cp1252::decodeInPlace(decoded);
                    b.append(decoded, format);
                });
}

struct FormatHash {
    std::size_t operator()(const rtf::CharFormat& f) const noexcept
    {
        std::size_t h = std::hash<std::string>{}(f.face);
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        mix(std::size_t(f.halfPoints));
        mix(std::size_t(f.bold) | std::size_t(f.italic) << 1 | std::size_t(f.underline) << 2
            | std::size_t(f.strikeOut) << 3);
        mix(f.color ? std::size_t(*f.color) + 1 : 0);
        return h;
    }
};

// A rich-text document's paragraphs into the text, each format numbered once.
class RichTextSink final : public rtf::FormattedSink {
public:
    RichTextSink(ChunkedText::Builder& builder, std::vector<rtf::CharFormat>& formats,
                 std::unordered_map<rtf::CharFormat, std::uint32_t, FormatHash>& numbers, Progress& progress)
        : builder_(builder), formats_(formats), numbers_(numbers), progress_(progress)
    {
    }

    void text(std::string_view utf8, const rtf::CharFormat& format) override
    {
        if (!lastValid_ || !(format == last_)) {
            last_ = format;
            lastValid_ = true;
            const auto [it, added] = numbers_.try_emplace(format, std::uint32_t(formats_.size() + 1));
            if (added)
                formats_.push_back(format);
            number_ = it->second;
        }
        // A text document takes a line end inside a run as a paragraph's end.
        appendUtf8(builder_, utf8, number_, nullptr);
    }

    void paragraphEnd(std::size_t readUpTo) override
    {
        builder_.endParagraph();
        if (readUpTo - reported_ >= kProgressStep) {
            progress_.add(readUpTo - reported_);
            reported_ = readUpTo;
        }
    }

    void finish(std::size_t size) { progress_.add(size - std::min(size, reported_)); }

private:
    ChunkedText::Builder& builder_;
    std::vector<rtf::CharFormat>& formats_;
    std::unordered_map<rtf::CharFormat, std::uint32_t, FormatHash>& numbers_;
    Progress& progress_;
    rtf::CharFormat last_;
    bool lastValid_ = false;
    std::uint32_t number_ = 0;
    std::size_t reported_ = 0;
};

} // namespace

std::uint64_t progressTotal(const std::vector<PaneSource>& sources)
{
    std::uint64_t total = 0;
    for (const PaneSource& source : sources) {
        const QFileInfo info(source.path);
        if (info.isFile())
            total += 2 * std::uint64_t(info.size());
    }
    return total;
}

LoadedPane loadPane(const std::vector<PaneSource>& sources, std::atomic<std::uint64_t>* counter)
{
    Progress progress(counter);
    LoadedPane pane;
    ChunkedText::Builder builder;
    std::unordered_map<rtf::CharFormat, std::uint32_t, FormatHash> numbers;
    bool lineOpen = false; // the paragraph being filled has text of an earlier source
    for (const PaneSource& source : sources) {
        TextBytes bytes = readWithProgress(source.path, progress);
        if (lineOpen)
            builder.endParagraph(); // each source starts on a paragraph of its own
        if (source.toText) {
            std::string text = source.toText(std::string_view(bytes.data(), bytes.size()));
            const std::size_t read = bytes.size();
            bytes = TextBytes();
            if (!QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8()) {
                std::string wellFormed;
                utf8::appendWellFormed(wellFormed, text);
                text = std::move(wellFormed);
            }
            appendUtf8(builder, text, 0, nullptr);
            progress.add(read);
        } else {
            FileContent content = fileContent(std::move(bytes));
            RichTextSink sink(builder, pane.formats, numbers, progress);
            if (rtf::readFormatted(content.view(), content.encoding, sink))
                sink.finish(content.bytes.size());
            else if (content.encoding == rtf::RawBytes::CodePage)
                appendCodePage(builder, content.view(), progress);
            else
                appendUtf8(builder, content.view(), 0, &progress);
        }
        lineOpen = !builder.atParagraphStart();
    }
    pane.text = builder.finish();
    return pane;
}

PaneLoad::PaneLoad(std::vector<PaneSource> sources)
    : PaneLoad(SourceList([sources = std::move(sources)] { return sources; }))
{
}

PaneLoad::PaneLoad(SourceList list)
{
    auto task = [this, list = std::move(list)] {
        const std::vector<PaneSource> sources = list();
        total_.store(progressTotal(sources), std::memory_order_relaxed);
        return loadPane(sources, &done_);
    };
    try {
        result_ = std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        // No thread to be had: the text is read when it is taken.
        result_ = std::async(std::launch::deferred, task);
    }
}

// The future of an asynchronous call waits for its thread as it goes.
PaneLoad::~PaneLoad() = default;

bool PaneLoad::finished() const
{
    // Taken, or done (or to be done when taken, without a thread).
    return !result_.valid() || result_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

LoadedPane PaneLoad::take()
{
    return result_.get();
}

} // namespace zindra
