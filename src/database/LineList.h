#pragma once
// The text lines of one entry, stored compactly: one UTF-8 buffer in which
// every line is followed by '\n', plus the end offset of each line. A big
// collection holds millions of lines; one allocation per line would cost
// several times the file's size in memory.
//
// Entries read from a file do not copy their lines: each refers to its run of
// lines in the file's text, which all of them share, and makes its own copy
// only when it is changed. A list behaves as a value either way.
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/SharedLines.h"

namespace zindra {

class LineList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator() = default;
        const_iterator(const LineList* list, std::size_t index) : list_(list), index_(index) {}
        std::string_view operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() { ++index_; return *this; }
        const_iterator operator++(int) { auto old = *this; ++index_; return old; }
        const_iterator& operator--() { --index_; return *this; }
        const_iterator operator--(int) { auto old = *this; --index_; return old; }
        const_iterator& operator+=(difference_type n) { index_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { index_ -= n; return *this; }
        const_iterator operator+(difference_type n) const { return {list_, index_ + n}; }
        friend const_iterator operator+(difference_type n, const const_iterator& it) { return it + n; }
        const_iterator operator-(difference_type n) const { return {list_, index_ - n}; }
        difference_type operator-(const const_iterator& o) const { return difference_type(index_) - difference_type(o.index_); }
        std::string_view operator[](difference_type n) const { return (*list_)[index_ + n]; }
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }
        auto operator<=>(const const_iterator& o) const { return index_ <=> o.index_; }
    private:
        const LineList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines);
    // Lines first .. first + count - 1 of a shared document, all of which exist.
    LineList(std::shared_ptr<const SharedLines> document, std::size_t first, std::size_t count);
    template <typename It>
    LineList(It first, It last)
    {
        // Sized once: a line of hundreds of megabytes is not copied again as the text grows.
        if constexpr (std::forward_iterator<It>) {
            std::size_t lines = 0;
            std::size_t bytes = 0;
            for (It it = first; it != last; ++it, ++lines)
                bytes += std::string_view(*it).size() + 1;
            reserve(lines, bytes);
        }
        for (; first != last; ++first)
            push_back(*first);
    }

    LineList(const LineList& other);
    LineList& operator=(const LineList& other);
    LineList(LineList&&) noexcept = default;
    LineList& operator=(LineList&&) noexcept = default;
    ~LineList();

    std::size_t size() const noexcept { return shared_ ? count_ : owned_ ? owned_->ends.size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    std::string_view operator[](std::size_t i) const noexcept;
    std::string_view front() const noexcept { return (*this)[0]; }
    std::string_view back() const noexcept { return (*this)[size() - 1]; }
    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, size()}; }

    // A line never holds a line break; the caller splits text into lines first.
    void push_back(std::string_view line);
    void clear() noexcept;
    void reserve(std::size_t lines, std::size_t bytes);

    // Every line followed by '\n', the last one too.
    std::string_view text() const noexcept;
    // The document whose text text() lies in, when the lines are shared:
    // holding it keeps that text as it is. Null when the list owns its lines.
    const std::shared_ptr<const SharedLines>& sharedDocument() const noexcept { return shared_; }
    std::vector<std::string> toVector() const;

    // No line holds a '\n', so the same text is the same lines.
    bool operator==(const LineList& other) const noexcept { return size() == other.size() && text() == other.text(); }

private:
    // A shared list becomes an owned copy before it is changed.
    void own();

    // Lines of the list's own, behind one pointer: most lists share a
    // document's lines, and a big collection holds hundreds of thousands.
    struct Owned {
        std::string text;
        std::vector<std::uint32_t> ends; // offset of each line's '\n'
    };
    Owned& owned();

    std::unique_ptr<Owned> owned_; // null when the list has no lines of its own
    // When set, the lines are the shared ones and owned_ is null.
    std::shared_ptr<const SharedLines> shared_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

} // namespace zindra
