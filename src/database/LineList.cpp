/*
 * Keeps an entry's lines in one of two forms: a run of lines in a shared document, or a text
 * buffer of its own with the offset of each line's end. Reading works on either form without
 * copying text. Changing goes through owned(), which first turns a shared run into an own copy, so
 * the document and the other lists using it stay untouched.
 */
#include "database/LineList.h"

#include <cassert>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace zindra {

LineList::LineList(std::initializer_list<std::string_view> lines)
{
    for (std::string_view line : lines)
        push_back(line);
}

LineList::LineList(std::shared_ptr<const SharedLines> document, std::size_t first, std::size_t count)
    : shared_(std::move(document)), first_(first), count_(count)
{
    assert(first + count <= shared_->starts.size());
}

LineList::LineList(const LineList& other)
    : owned_(other.owned_ ? std::make_unique<Owned>(*other.owned_) : nullptr)
    , shared_(other.shared_)
    , first_(other.first_)
    , count_(other.count_)
{
}

LineList& LineList::operator=(const LineList& other)
{
    // The copy is made in full before it is moved in, so a failed allocation leaves this list as
    // it was.
    if (this != &other)
        *this = LineList(other);
    return *this;
}

LineList::~LineList() = default;

LineList::Owned& LineList::owned()
{
    // Must come first: a shared list has no owned_ yet, and creating an empty one would lose its
    // lines.
    own();
    if (!owned_)
        owned_ = std::make_unique<Owned>();
    return *owned_;
}

namespace {

std::string_view textOf(const SharedLines& document) noexcept
{
    return {document.text.data(), document.text.size()};
}

// Where line k of a shared document ends (its '\n').
std::size_t sharedEnd(const SharedLines& document, std::size_t k) noexcept
{
    // A line ends one before the next one starts; the last ends at the text's final byte, so the
    // document's text must close with '\n'.
    return (k + 1 < document.starts.size() ? document.starts[k + 1] : document.text.size()) - 1;
}

} // namespace

std::string_view LineList::text() const noexcept
{
    if (!shared_)
        return owned_ ? std::string_view(owned_->text) : std::string_view();
    // An empty run may begin one past the last line, where starts has no element to read.
    if (count_ == 0)
        return {};
    const std::size_t start = shared_->starts[first_];
    return textOf(*shared_).substr(start, sharedEnd(*shared_, first_ + count_ - 1) + 1 - start);
}

void LineList::own()
{
    if (!shared_)
        return;
    // This reference keeps the text alive during the copy, even if the list was its last holder.
    const std::shared_ptr<const SharedLines> document = std::move(shared_);
    shared_.reset();
    // Offsets are made relative to the run. For "abc\nefgh\nij\n" and its last two lines, base is
    // 4, the ends become 4 and 7, and 8 bytes are copied.
    const std::size_t base = count_ ? document->starts[first_] : 0;
    std::vector<std::uint32_t> ends;
    ends.reserve(count_);
    for (std::size_t k = first_; k < first_ + count_; ++k) {
        const std::size_t end = sharedEnd(*document, k) - base;
        // The maximum itself is refused too, so that ends.back() + 1 below cannot wrap in 32 bits.
        if (end >= std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("entry text too long");
        ends.push_back(std::uint32_t(end));
    }
    auto owned = std::make_unique<Owned>();
    owned->text.assign(count_ ? textOf(*document).substr(base, ends.back() + 1) : std::string_view());
    owned->ends = std::move(ends);
    owned_ = std::move(owned);
    first_ = count_ = 0;
}

std::string_view LineList::operator[](std::size_t i) const noexcept
{
    assert(i < size());
    if (shared_) {
        const std::size_t start = shared_->starts[first_ + i];
        return textOf(*shared_).substr(start, sharedEnd(*shared_, first_ + i) - start);
    }
    // The line starts just past the previous line's '\n', which ends holds.
    const std::size_t start = i == 0 ? 0 : std::size_t(owned_->ends[i - 1]) + 1;
    return std::string_view(owned_->text).substr(start, owned_->ends[i] - start);
}

void LineList::push_back(std::string_view line)
{
    assert(line.find_first_of("\r\n") == std::string_view::npos);
    Owned& lines = owned();
    // Measured after owned(), so the lines of a formerly shared list count too.
    const std::size_t end = lines.text.size() + line.size();
    if (end >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("entry text too long");
    lines.text.append(line);
    lines.text.push_back('\n');
    lines.ends.push_back(std::uint32_t(end));
}

void LineList::clear() noexcept
{
    shared_.reset();
    first_ = count_ = 0;
    owned_.reset();
}

// Takes totals, not additions, with a '\n' per line in bytes. It also turns a shared list into an
// owned one.
void LineList::reserve(std::size_t lines, std::size_t bytes)
{
    Owned& owned = this->owned();
    owned.ends.reserve(lines);
    owned.text.reserve(bytes);
}

std::vector<std::string> LineList::toVector() const
{
    return std::vector<std::string>(begin(), end());
}

} // namespace zindra

static_assert(std::random_access_iterator<zindra::LineList::const_iterator>);
