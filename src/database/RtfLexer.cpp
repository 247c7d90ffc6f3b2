#include "database/RtfLexer.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace zindra::rtf::detail {
namespace {

enum ByteClass : std::uint8_t { Ordinary, High, Ignored, Open, Close, Backslash };

// CR and LF are layout only. The other control characters are no text in RTF
// either; dropping them keeps stray bytes of a damaged file out of the lines.
constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> c{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20 || b == 0x7F) c[b] = Ignored;
        else if (b >= 0x80) c[b] = High;
        else c[b] = Ordinary;
    }
    c['\t'] = Ordinary;
    c['{'] = Open;
    c['}'] = Close;
    c['\\'] = Backslash;
    return c;
}
constexpr auto kClass = makeClasses();

// Word-at-a-time tests on eight bytes at once, for the long runs of skipped
// data. Exact about whether any byte matches.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t anyZero(std::uint64_t x) { return (x - kOnes) & ~x & kHighBits; }
constexpr std::uint64_t anyEqual(std::uint64_t x, unsigned char c) { return anyZero(x ^ (kOnes * c)); }

std::uint64_t load8(const unsigned char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// The bytes among eight that mean something inside a skipped group.
std::uint64_t structuralBytes(std::uint64_t x) { return anyEqual(x, '\\') | anyEqual(x, '{') | anyEqual(x, '}'); }

// From pos, eight bytes at a time, to the first byte that marks picks out, or
// to the last whole word. The lowest marked byte is always a true one (the
// tests above can only misfire above a true match), so on a little-endian
// machine the stop is exact; elsewhere it is the start of the word.
template <std::uint64_t (*marks)(std::uint64_t)>
std::size_t skipUnmarked(const unsigned char* data, std::size_t pos, std::size_t size) {
    while (pos + 8 <= size) {
        const std::uint64_t found = marks(load8(data + pos));
        if (!found) {
            pos += 8;
            continue;
        }
        if constexpr (std::endian::native == std::endian::little) pos += std::countr_zero(found) / 8;
        break;
    }
    return pos;
}

// From pos to the first byte that ends a run of ordinary text (a tab too),
// or to the last whole block of sixteen.
std::size_t skipOrdinary(const unsigned char* data, std::size_t pos, std::size_t size) {
    while (pos + 16 <= size) {
        if (const unsigned mask = notPlainText16(data + pos)) return pos + static_cast<std::size_t>(std::countr_zero(mask));
        pos += 16;
    }
    return pos;
}

constexpr bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::size_t endOfText(std::string_view input, std::size_t pos) noexcept {
    const auto* data = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    for (;;) {
        pos = skipOrdinary(data, pos, size);
        if (pos >= size || kClass[data[pos]] != Ordinary) return pos;
        ++pos; // a tab, or a byte before the end of the last block
    }
}

Token Lexer::next() noexcept {
    const auto* data = reinterpret_cast<const unsigned char*>(input_.data());
    const std::size_t size = input_.size();
    // In the first part of a document, a token that reaches the part's end
    // may go on past it: it is left for when the input is longer.
    const auto reachesEnd = [&](std::size_t start) {
        if (!part_ || pos_ < size) return false;
        cut_ = Cut{start, 0, false, 0};
        return true;
    };
    while (pos_ < size) {
        const std::size_t start = pos_;
        switch (kClass[data[pos_]]) {
        case Ordinary:
            pos_ = endOfText(input_, pos_);
            if (reachesEnd(start)) return Token{};
            return Token{TokenKind::Text, false, 0, 0, 0, input_.substr(start, pos_ - start)};
        case High:
            while (pos_ < size && kClass[data[pos_]] == High) ++pos_;
            if (reachesEnd(start)) return Token{};
            return Token{TokenKind::HighBytes, false, 0, 0, 0, input_.substr(start, pos_ - start)};
        case Ignored:
            ++pos_;
            continue;
        case Open:
            ++pos_;
            return Token{TokenKind::GroupOpen, false, 0, 0, 0, {}};
        case Close:
            ++pos_;
            return Token{TokenKind::GroupClose, false, 0, 0, 0, {}};
        case Backslash:
            if (pos_ + 1 >= size) {
                pos_ = size;
                reachesEnd(start);
                return Token{};
            }
            const unsigned char c = data[pos_ + 1];
            if (isLetter(c)) {
                const Token word = controlWord();
                // A '-' last may begin its parameter.
                if (part_ && !word.hasParam && pos_ + 1 == size && data[pos_] == '-') pos_ = size;
                if (reachesEnd(start)) return Token{};
                return word;
            }
            pos_ += 2;
            if (c == '\'') {
                int value = 0;
                int digits = 0;
                while (digits < 2 && pos_ < size && hexValue(data[pos_]) >= 0) {
                    value = value * 16 + hexValue(data[pos_]);
                    ++pos_;
                    ++digits;
                }
                if (digits < 2 && reachesEnd(start)) return Token{};
                if (digits == 0) continue; // "\'" without a digit means nothing
                return Token{TokenKind::HexByte, false, 0, static_cast<unsigned char>(value), 0, {}};
            }
            const char symbol = (c == '\r' || c == '\n') ? '\n' : static_cast<char>(c);
            return Token{TokenKind::Symbol, false, symbol, 0, 0, {}};
        }
    }
    return Token{};
}

Token Lexer::controlWord() noexcept {
    const auto* data = reinterpret_cast<const unsigned char*>(input_.data());
    const std::size_t size = input_.size();
    const std::size_t nameStart = ++pos_; // past the backslash
    while (pos_ < size && isLetter(data[pos_])) ++pos_;
    Token token{TokenKind::Word, false, 0, 0, 0, input_.substr(nameStart, pos_ - nameStart)};
    token.param = readParam(token.hasParam);
    if (pos_ < size && data[pos_] == ' ') ++pos_; // the delimiter belongs to the word
    return token;
}

std::int32_t Lexer::readParam(bool& has) noexcept {
    const auto* data = reinterpret_cast<const unsigned char*>(input_.data());
    const std::size_t size = input_.size();
    bool negative = false;
    if (pos_ + 1 < size && data[pos_] == '-' && isDigit(data[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    has = pos_ < size && isDigit(data[pos_]);
    // Saturate rather than overflow; every digit is still consumed.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    while (pos_ < size && isDigit(data[pos_])) {
        if (value < kLimit) value = value * 10 + (data[pos_] - '0');
        ++pos_;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void Lexer::skipBytes(std::int64_t count) noexcept {
    if (count <= 0) return;
    const std::size_t left = input_.size() - pos_;
    if (static_cast<std::uint64_t>(count) > left) {
        cut_ = Cut{input_.size(), static_cast<std::uint64_t>(count) - left, false, 0};
        pos_ = input_.size();
        return;
    }
    pos_ += static_cast<std::size_t>(count);
}

Lexer::SkipResult Lexer::skipGroupFrom(std::size_t depth) noexcept {
    const auto* data = reinterpret_cast<const unsigned char*>(input_.data());
    const std::size_t size = input_.size();
    // depth: groups opened inside the one being skipped
    const auto cutAt = [&](std::size_t at, std::uint64_t bytesLeft = 0) {
        cut_ = Cut{at, bytesLeft, true, depth};
        pos_ = size;
        return SkipResult::EndOfInput;
    };
    while (pos_ < size) {
        pos_ = skipUnmarked<structuralBytes>(data, pos_, size);
        if (pos_ >= size) break;
        switch (data[pos_]) {
        case '{':
            ++depth;
            ++pos_;
            break;
        case '}':
            ++pos_;
            if (depth == 0) return SkipResult::Closed;
            --depth;
            break;
        case '\\': {
            const std::size_t at = pos_;
            if (pos_ + 1 >= size) return cutAt(at); // a control symbol cut at the end
            if (isLetter(data[pos_ + 1])) {
                const Token word = controlWord();
                if (pos_ >= size) return cutAt(at); // the word may go on past the end
                if (word.text == "bin" && word.hasParam) {
                    skipBytes(word.param);
                    if (cut_) return cutAt(size, cut_->bytesLeft);
                }
            } else {
                pos_ += 2; // a control symbol: an escaped brace does not count
            }
            break;
        }
        default:
            ++pos_;
        }
    }
    return cutAt(size);
}

Lexer::Resumed Lexer::resumeCut() noexcept {
    if (!cut_) return Resumed::Reading;
    const Cut cut = *cut_;
    cut_.reset();
    pos_ = cut.at;
    skipBytes(static_cast<std::int64_t>(cut.bytesLeft));
    if (!cut.inGroup) return Resumed::Reading;
    if (cut_) { // the data ends the document
        pos_ = input_.size();
        return Resumed::EndOfInput;
    }
    return skipGroupFrom(cut.groupDepth) == SkipResult::Closed ? Resumed::GroupClosed : Resumed::EndOfInput;
}

} // namespace zindra::rtf::detail
