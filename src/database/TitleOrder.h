#pragma once
// The order of game titles: alphabetical by letters (accents after the plain
// letter), letter case deciding only between otherwise equal titles, lower
// case first. Linguistic in every locale: under C/POSIX the root collation.
// A title orders by its first kOrderedCharacters characters: what a list
// shows of a title, and a bound on the memory and time a key of a title of
// hundreds of megabytes would take.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zindra {

class TitleOrder {
public:
    static constexpr std::size_t kOrderedCharacters = 4096;

    // Collation of the process locale (LC_ALL, LC_COLLATE, LANG), root for C/POSIX.
    TitleOrder();
    explicit TitleOrder(const std::string& icuLocale);
    ~TitleOrder();
    TitleOrder(TitleOrder&&) noexcept;
    TitleOrder& operator=(TitleOrder&&) noexcept;

    // A byte string whose memcmp order is the title order; cheap to compare
    // when a whole list is sorted.
    std::string sortKey(std::string_view utf8Title) const;
    // The same key, appended to `keys`.
    void appendSortKey(std::string_view utf8Title, std::string& keys) const;
    // <0, 0, >0
    int compare(std::string_view a, std::string_view b) const;

    // The one order the program uses.
    static const TitleOrder& instance();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zindra
