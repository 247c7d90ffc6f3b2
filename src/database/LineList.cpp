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

std::string_view LineList::operator[](std::size_t i) const noexcept
{
    assert(i < ends_.size());
    const std::size_t start = i == 0 ? 0 : std::size_t(ends_[i - 1]) + 1;
    return std::string_view(text_).substr(start, ends_[i] - start);
}

void LineList::push_back(std::string_view line)
{
    assert(line.find_first_of("\r\n") == std::string_view::npos);
    const std::size_t end = text_.size() + line.size();
    if (end >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("entry text too long");
    text_.append(line);
    text_.push_back('\n');
    ends_.push_back(std::uint32_t(end));
}

void LineList::clear() noexcept
{
    text_.clear();
    ends_.clear();
}

void LineList::reserve(std::size_t lines, std::size_t bytes)
{
    ends_.reserve(lines);
    text_.reserve(bytes);
}

std::vector<std::string> LineList::toVector() const
{
    return std::vector<std::string>(begin(), end());
}

} // namespace zindra

static_assert(std::random_access_iterator<zindra::LineList::const_iterator>);
