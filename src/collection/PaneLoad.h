#pragma once
// New cheats files read into a pane's text on a thread of its own, while the
// event loop goes on: one or more files, one after another, as one content.
// Each is read and decoded into paragraphs (with their formats, for rich
// text) on the worker; the pane then takes the whole text at once. The
// worker touches no widget: it only reads files and makes the text.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "collection/ChunkedText.h"
#include "database/RtfDocument.h"

namespace zindra {

// One file to put into the pane.
struct PaneSource {
    QString path;
    // Turns the file's bytes into plain UTF-8 text (bytes that are not UTF-8
    // become U+FFFD). None: the file is read as "Apri" reads a new cheats
    // file, rich text with its formats or plain text in the code page, or
    // Unicode text when it starts with a byte-order mark.
    std::function<std::string(std::string_view bytes)> toText;
};

// What the pane takes: the text, and the formats its runs name. Format 0 is
// the pane's default; format k > 0 is formats[k - 1].
struct LoadedPane {
    ChunkedText text;
    std::vector<rtf::CharFormat> formats;
};

// The paragraphs of every source in turn: a source's lines end at CR LF, a
// lone CR, LF and U+2029 (a line break inside a paragraph, U+2028, stays in
// it, as in a text document); every rich-text paragraph ends with a break, so
// rich text ends with an empty paragraph, as plain text that ends with a line
// end does. A source that does not end with one still starts the next
// source on a paragraph of its own. Throws as reading a file throws
// (FileOpenError, LoadStreamError), for the first source that fails.
// `progress` goes up to progressTotal(sources) as the files are read and
// decoded; it may be read from another thread meanwhile.
LoadedPane loadPane(const std::vector<PaneSource>& sources, std::atomic<std::uint64_t>* progress = nullptr);

// Where the progress of loadPane ends: twice the bytes of the files, one for
// reading them and one for decoding them. A file whose size is not known
// beforehand (as in /proc) adds nothing.
std::uint64_t progressTotal(const std::vector<PaneSource>& sources);

// Finds the sources to load, on the worker too: listing a folder of
// thousands of files takes a while of its own. What it throws, loading throws.
using SourceList = std::function<std::vector<PaneSource>()>;

// loadPane on a worker thread, begun at once.
class PaneLoad {
public:
    explicit PaneLoad(std::vector<PaneSource> sources);
    explicit PaneLoad(SourceList list);
    // Waits for the worker, if it runs.
    ~PaneLoad();
    PaneLoad(const PaneLoad&) = delete;
    PaneLoad& operator=(const PaneLoad&) = delete;

    // progressTotal of the sources; 0 until they are listed.
    std::uint64_t total() const noexcept { return total_.load(std::memory_order_relaxed); }
    std::uint64_t done() const noexcept { return done_.load(std::memory_order_relaxed); }
    bool finished() const;
    // The text, or what loading threw, thrown here. Waits for the end. Once only.
    LoadedPane take();

private:
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> done_{0};
    std::future<LoadedPane> result_;
};

} // namespace zindra
