// The text of the lower pane under random edits: replacements of any size
// (some large enough to split and join chunks), typing and deleting that the
// undo history merges, undo and redo, each applied to the pane's text and to
// a plain std::string the same way.
//
// Checked: after every edit the text is the string, and after every step its
// paragraphs are its pieces between '\n', offsets and places convert both
// ways, the formats cover every byte; undoing every step gives the first text
// back, with its formats, and redoing them all the text after the last edit.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "collection/ChunkedText.h"
#include "collection/EditHistory.h"

using namespace zindra;

namespace {

class Input {
public:
    Input(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::size_t number(std::size_t below) { return below == 0 ? 0 : (std::size_t(byte()) << 8 | byte()) % below; }
    // A few bytes of the input as text, '|' standing for a paragraph break.
    std::string text()
    {
        std::string out;
        for (std::size_t n = byte() % 8; n > 0 && !empty(); --n) {
            const char c = char(byte());
            out += c == '|' ? '\n' : c;
        }
        return out;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void checkSame(const ChunkedText& text, const std::string& reference)
{
    FUZZ_CHECK(text.size() == reference.size());
    FUZZ_CHECK(text.text() == reference);
    // Paragraphs and places: some at each end and a spread between, so that
    // each input stays quick.
    const std::size_t paragraphs = std::size_t(std::count(reference.begin(), reference.end(), '\n')) + 1;
    FUZZ_CHECK(text.paragraphCount() == paragraphs);
    const std::size_t stride = std::max<std::size_t>(1, paragraphs / 64);
    std::size_t start = 0;
    for (std::size_t n = 0;; ++n) {
        const std::size_t end = std::min(reference.find('\n', start), reference.size());
        if (n < 16 || n + 16 >= paragraphs || n % stride == 0) {
            FUZZ_CHECK(text.paragraph(n) == std::string_view(reference).substr(start, end - start));
            FUZZ_CHECK(text.offsetOf({n, 0}) == start);
            FUZZ_CHECK(text.positionOf(end).paragraph == n);
        }
        if (end == reference.size())
            break;
        start = end + 1;
    }
    std::size_t covered = 0;
    for (const FormatRun& run : text.copy(0, text.size()).runs)
        covered += run.length;
    FUZZ_CHECK(covered == text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    Input input(data, size);
    // Big enough for several chunks.
    std::string reference;
    const std::string seed = input.text() + "\n";
    for (std::size_t n = input.byte() * 64; n > 0; --n)
        reference += seed;
    ChunkedText text = ChunkedText::fromText(reference);
    const ChunkedText first = text;
    const FormattedText firstFormats = text.copy(0, text.size());
    EditHistory history;
    std::string latest = reference; // after the last edit: what redoing everything gives
    std::size_t steps = 0;
    while (!input.empty() && steps++ < 200) {
        const std::uint8_t op = input.byte() % 6;
        if (op == 4 && history.canUndo()) {
            history.undo(text);
            reference = text.text(); // steps merged: checked whole at the end
        } else if (op == 5 && history.canRedo()) {
            history.redo(text);
            reference = text.text();
        } else {
            const std::size_t from = input.number(reference.size() + 1);
            std::size_t to = from;
            std::string with;
            EditHistory::Kind kind = EditHistory::Kind::Other;
            const std::uint32_t format = input.byte() % 3;
            if (op == 0) { // typing
                with = std::string(1, char('a' + input.byte() % 26));
                kind = EditHistory::Kind::Typing;
            } else if (op == 1 && from < reference.size()) { // a character deleted
                to = from + 1;
                kind = EditHistory::Kind::Deleting;
            } else {
                to = from + input.number(std::min<std::size_t>(reference.size() - from, 70000) + 1);
                with = input.text();
                if (op == 3)
                    for (std::size_t n = input.byte() * 100; n > 0; --n)
                        with += with.substr(0, 16) + "\n";
            }
            reference.replace(from, to - from, with);
            history.replace(text, from, to, {with, {{with.size(), format}}}, kind);
            latest = reference;
        }
        checkSame(text, reference);
    }
    while (history.canUndo())
        history.undo(text);
    checkSame(text, first.text());
    FUZZ_CHECK(text.copy(0, text.size()) == firstFormats);
    while (history.canRedo())
        history.redo(text);
    checkSame(text, latest);
    return 0;
}
