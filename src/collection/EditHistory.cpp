/*
 * Applies each edit to the text and keeps it as the bytes removed and inserted at one offset, so
 * that undo and redo are the same replacement with the two sides swapped. done_ divides steps_
 * into those to undo and those to redo. A step's offset holds only for the text as it stood then,
 * so changes must not bypass the history.
 */
#include "collection/EditHistory.h"

namespace zindra {

namespace {

bool oneFormat(const FormattedText& text)
{
    return text.runs.size() <= 1;
}

std::uint32_t formatOf(const FormattedText& text)
{
    return text.runs.empty() ? 0 : text.runs.front().format;
}

FormattedText joined(const FormattedText& a, const FormattedText& b)
{
    FormattedText out{a.text + b.text, {}};
    // An empty list of runs means format 0 throughout; it is spelled out here, or the other side's
    // runs would cover the wrong bytes.
    appendRuns(out.runs, a.runs.empty() ? std::vector<FormatRun>{{a.text.size(), 0}} : a.runs);
    appendRuns(out.runs, b.runs.empty() ? std::vector<FormatRun>{{b.text.size(), 0}} : b.runs);
    return out;
}

} // namespace

bool EditHistory::mergeInto(Step& last, const Step& next) const
{
    if (!mergeable_ || last.kind != next.kind || next.kind == Kind::Other)
        return false;
    if (next.kind == Kind::Typing) {
        // Typing goes on only where the last text ended: after "ab" typed at 5, a character at 7
        // joins the step and one at 6 does not.
        if (last.at + last.inserted.text.size() != next.at || !oneFormat(last.inserted) || !oneFormat(next.inserted)
            || formatOf(last.inserted) != formatOf(next.inserted))
            return false;
        last.inserted = joined(last.inserted, next.inserted);
        return true;
    }
    if (formatOf(last.removed) != formatOf(next.removed))
        return false;
    if (next.at == last.at) { // Delete again at the same place
        last.removed = joined(last.removed, next.removed);
        return true;
    }
    // After a removal at 5, one byte removed at 4 fits, as 4 + 1 is 5: it goes in front, and the
    // step now starts at 4.
    if (next.at + next.removed.text.size() == last.at) { // Backspace again, before
        last.removed = joined(next.removed, last.removed);
        last.at = next.at;
        return true;
    }
    return false;
}

std::size_t EditHistory::replace(ChunkedText& text, std::size_t from, std::size_t to, const FormattedText& with,
                                 Kind kind)
{
    // The old bytes are copied before the replacement destroys them.
    Step step{from, text.copy(from, to), with, kind};
    text.replace(from, to, with);
    steps_.resize(done_); // what was undone can no longer be redone
    if (steps_.empty() || !mergeInto(steps_.back(), step))
        steps_.push_back(std::move(step));
    done_ = steps_.size();
    mergeable_ = true;
    return from + with.text.size();
}

std::size_t EditHistory::undo(ChunkedText& text)
{
    if (!canUndo())
        return 0;
    const Step& step = steps_[--done_];
    text.replace(step.at, step.at + step.inserted.text.size(), step.removed);
    // Typing after an undo must not grow the step before it.
    mergeable_ = false;
    return step.at + step.removed.text.size();
}

std::size_t EditHistory::redo(ChunkedText& text)
{
    if (!canRedo())
        return 0;
    const Step& step = steps_[done_++];
    text.replace(step.at, step.at + step.removed.text.size(), step.inserted);
    mergeable_ = false;
    return step.at + step.inserted.text.size();
}

void EditHistory::clear() noexcept
{
    steps_.clear();
    done_ = 0;
    mergeable_ = false;
}

} // namespace zindra
