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

namespace {

std::string_view textOf(const SharedLines& document) noexcept
{
    return {document.text.data(), document.text.size()};
}

// Where line k of a shared document ends (its '\n').
std::size_t sharedEnd(const SharedLines& document, std::size_t k) noexcept
{
    return (k + 1 < document.starts.size() ? document.starts[k + 1] : document.text.size()) - 1;
}

} // namespace

std::string_view LineList::text() const noexcept
{
    if (!shared_)
        return text_;
    if (count_ == 0)
        return {};
    const std::size_t start = shared_->starts[first_];
    return textOf(*shared_).substr(start, sharedEnd(*shared_, first_ + count_ - 1) + 1 - start);
}

void LineList::own()
{
    if (!shared_)
        return;
    const std::shared_ptr<const SharedLines> document = std::move(shared_);
    shared_.reset();
    const std::size_t base = count_ ? document->starts[first_] : 0;
    std::vector<std::uint32_t> ends;
    ends.reserve(count_);
    for (std::size_t k = first_; k < first_ + count_; ++k) {
        const std::size_t end = sharedEnd(*document, k) - base;
        if (end >= std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("entry text too long");
        ends.push_back(std::uint32_t(end));
    }
    text_.assign(count_ ? textOf(*document).substr(base, ends.back() + 1) : std::string_view());
    ends_ = std::move(ends);
    first_ = count_ = 0;
}

std::string_view LineList::operator[](std::size_t i) const noexcept
{
    assert(i < size());
    if (shared_) {
        const std::size_t start = shared_->starts[first_ + i];
        return textOf(*shared_).substr(start, sharedEnd(*shared_, first_ + i) - start);
    }
    const std::size_t start = i == 0 ? 0 : std::size_t(ends_[i - 1]) + 1;
    return std::string_view(text_).substr(start, ends_[i] - start);
}

void LineList::push_back(std::string_view line)
{
    assert(line.find_first_of("\r\n") == std::string_view::npos);
    own();
    const std::size_t end = text_.size() + line.size();
    if (end >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("entry text too long");
    text_.append(line);
    text_.push_back('\n');
    ends_.push_back(std::uint32_t(end));
}

void LineList::clear() noexcept
{
    shared_.reset();
    first_ = count_ = 0;
    text_.clear();
    ends_.clear();
}

void LineList::reserve(std::size_t lines, std::size_t bytes)
{
    own();
    ends_.reserve(lines);
    text_.reserve(bytes);
}

std::vector<std::string> LineList::toVector() const
{
    return std::vector<std::string>(begin(), end());
}

} // namespace zindra

static_assert(std::random_access_iterator<zindra::LineList::const_iterator>);
