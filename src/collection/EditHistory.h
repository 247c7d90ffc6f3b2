#pragma once
// The undo and redo history of a ChunkedText. Every change goes through it;
// consecutive typing, and consecutive deleting in one direction, make one
// step, as in Qt's own text documents: the characters typed one after another
// in one format, the characters taken by Delete at one place, or by Backspace
// each before the one before. Anything else (a paragraph break, a paste, a
// selection removed or typed over) is a step of its own.
#include <cstddef>
#include <vector>

#include "collection/ChunkedText.h"

namespace zindra {

class EditHistory {
public:
    enum class Kind {
        Typing,    // text typed at the caret, nothing removed
        Deleting,  // one character removed by Delete or Backspace
        Other,     // anything else
    };

    // Replaces bytes from .. to - 1 of text with `with`, as one step or as
    // part of the last one. Returns the offset just after the new text.
    std::size_t replace(ChunkedText& text, std::size_t from, std::size_t to, const FormattedText& with,
                        Kind kind = Kind::Other);

    bool canUndo() const noexcept { return done_ > 0; }
    bool canRedo() const noexcept { return done_ < steps_.size(); }
    // Takes the last step back, or makes the step taken back again. Returns
    // where the caret goes: after the text put back, or after the text made
    // again. Nothing happens, and 0 comes back, when there is no such step.
    std::size_t undo(ChunkedText& text);
    std::size_t redo(ChunkedText& text);

    // Forgets every step: a text loaded is no edit to undo.
    void clear() noexcept;
    // The next change starts a step of its own.
    void closeStep() noexcept { mergeable_ = false; }

private:
    struct Step {
        std::size_t at;
        FormattedText removed;
        FormattedText inserted;
        Kind kind;
    };
    bool mergeInto(Step& last, const Step& next) const;

    std::vector<Step> steps_;
    std::size_t done_ = 0; // steps_[0 .. done_ - 1] are done; the rest can be redone
    bool mergeable_ = false;
};

} // namespace zindra
