#include "database/TitleOrder.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "database/Utf8.h"

namespace zindra {
namespace {

// The ICU locale of the process's collation setting. C and POSIX name no
// language: they get the root collation, which is linguistic too.
std::string processCollationLocale()
{
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    // "it_IT.UTF-8@euro" -> "it_IT": ICU wants no code set or modifier.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return {};
    return name;
}

// UTF-8 to UTF-16 for ICU; ill-formed bytes become U+FFFD.
void toUtf16(std::string_view utf8, std::vector<UChar>& out)
{
    out.resize(utf8.size() + 1); // UTF-16 never needs more units than UTF-8 bytes
    // Most titles are plain ASCII: widened byte by byte, much faster than
    // ICU's converter with its checks.
    std::size_t i = 0;
    for (; i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80; ++i)
        out[i] = UChar(utf8[i]);
    if (i == utf8.size()) {
        out.resize(i);
        return;
    }
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), int32_t(out.size()), &length, utf8.data(), int32_t(utf8.size()),
                         0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? std::size_t(length) : 0);
}

} // namespace

struct TitleOrder::Impl {
    UCollator* collator = nullptr;
    ~Impl() { ucol_close(collator); }
};

TitleOrder::TitleOrder() : TitleOrder(processCollationLocale()) {}

TitleOrder::TitleOrder(const std::string& icuLocale) : impl_(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator = ucol_open(icuLocale.c_str(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Nessun ordinamento alfabetico per la lingua \"") + icuLocale + "\": " + u_errorName(status));
    // Tertiary strength, ICU's default: letters first, then accents, then
    // case (lower case first) only between otherwise equal titles.
    ucol_setStrength(impl_->collator, UCOL_TERTIARY);
}

TitleOrder::~TitleOrder() = default;
TitleOrder::TitleOrder(TitleOrder&&) noexcept = default;
TitleOrder& TitleOrder::operator=(TitleOrder&&) noexcept = default;

std::string TitleOrder::sortKey(std::string_view utf8Title) const
{
    std::string key;
    appendSortKey(utf8Title, key);
    return key;
}

void TitleOrder::appendSortKey(std::string_view utf8Title, std::string& keys) const
{
    thread_local std::vector<UChar> text;
    thread_local std::vector<uint8_t> key(256);
    toUtf16(utf8::prefix(utf8Title, kOrderedCharacters), text);
    for (;;) {
        const int32_t needed
            = ucol_getSortKey(impl_->collator, text.data(), int32_t(text.size()), key.data(), int32_t(key.size()));
        if (needed <= 0)
            return;
        if (std::size_t(needed) <= key.size()) { // needed counts a terminating zero byte, which is left out
            keys.append(reinterpret_cast<const char*>(key.data()), std::size_t(needed) - 1);
            return;
        }
        key.resize(std::size_t(needed));
    }
}

int TitleOrder::compare(std::string_view a, std::string_view b) const
{
    // A character is at least one byte: most titles need no counting.
    if (a.size() > kOrderedCharacters)
        a = utf8::prefix(a, kOrderedCharacters);
    if (b.size() > kOrderedCharacters)
        b = utf8::prefix(b, kOrderedCharacters);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result
        = ucol_strcollUTF8(impl_->collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

const TitleOrder& TitleOrder::instance()
{
    static const TitleOrder order;
    return order;
}

} // namespace zindra
