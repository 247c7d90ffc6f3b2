#pragma once
// The text a reader makes of a document: in a buffer of its own, or written
// over the document's own bytes behind the place where it reads. A big
// document's text is most of its size, and fresh memory is what this costs
// most (LargePages.h): written over its source, it takes no new pages at all.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "database/SharedLines.h"

namespace zindra {

class TextOutput {
public:
    // From now on the text goes over `input` (of `length` bytes) from
    // `start` on: places here are offsets in `input`. Call it while the text
    // is empty.
    void writeOver(char* input, std::size_t length, std::size_t start) noexcept
    {
        over_ = input;
        overLength_ = length;
        start_ = start;
    }
    bool writesOver() const noexcept { return over_ != nullptr; }

    // Appends n bytes, which may lie in the input, the caller having read
    // the input up to `readUpTo`: all of it before that place is free to be
    // written over, and nothing after it. When the text would go past that
    // place it moves to a buffer of its own and stays there.
    void append(const char* data, std::size_t n, std::size_t readUpTo)
    {
        if (over_) {
            if (start_ + size_ + n <= std::min(readUpTo, overLength_)) {
                // The source may be the very bytes written over, further on.
                std::memmove(over_ + start_ + size_, data, n);
                size_ += n;
                return;
            }
            moveToOwnBuffer();
        }
        own_.insert(own_.end(), data, data + n);
    }

    const char* data() const noexcept { return over_ ? over_ + start_ : own_.data(); }
    std::size_t size() const noexcept { return over_ ? size_ : own_.size(); }
    bool contains(char c) const noexcept { return std::find(data(), data() + size(), c) != data() + size(); }
    void clear() noexcept
    {
        size_ = 0;
        own_.clear();
    }
    // For a text in a buffer of its own.
    TextBytes& ownBuffer() noexcept { return own_; }

private:
    void moveToOwnBuffer()
    {
        // The text is rarely longer than its source.
        own_.reserve(std::max(overLength_ - start_, 2 * size_));
        own_.assign(over_ + start_, over_ + start_ + size_);
        over_ = nullptr;
        size_ = 0;
    }

    TextBytes own_;
    char* over_ = nullptr;
    std::size_t overLength_ = 0;
    std::size_t start_ = 0;
    std::size_t size_ = 0; // written over
};

} // namespace zindra
