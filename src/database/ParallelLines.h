#pragma once
// Dividing a big document into lines on every core. The work is cut into
// pieces of a few megabytes that the threads take in turn; each piece is
// counted first, so that every thread then writes its lines straight to
// their places in the one text of the document. The lines that hold a needle
// (the record marker) are found on the way, while each piece is in the cache.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "database/FileIdentity.h"
#include "database/SharedLines.h"
#include "database/TextLines.h"

namespace zindra {

// The size of the pieces: small enough for a piece and its text to stay in
// the cache between the steps that work on it, big enough that the threads
// rarely meet.
inline constexpr std::size_t kParallelPiece = std::size_t(1) << 20;

// The lines of a plain-text file in the code page: its first `size` bytes,
// read through a mapping of the open file descriptor, in pieces of
// pieceBytes. Nothing when the file cannot be mapped, or turned out to change
// or to be cut short while it was read (the caller reads it again as a whole:
// a failure to read shows there). With `digest` (then pieceBytes is a
// multiple of its block), adds to it the bytes that the lines were made of.
std::optional<TextLines> readPlainLines(int fd, std::uint64_t size, std::string_view needle,
                                        std::size_t pieceBytes = kParallelPiece, ContentDigest* digest = nullptr);

// The lines of UTF-8 text, as TextLines::fromText divides them; quickest
// when it holds no CR, like the RTF reader's text.
TextLines linesOfText(TextBytes text, std::string_view needle, std::size_t pieceBytes = kParallelPiece);

} // namespace zindra
