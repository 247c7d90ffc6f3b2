#include "database/LargeCheatFile.h"

#include <QStringConverter>
#include <algorithm>
#include <atomic>
#include <vector>

#include "database/LargePages.h"
#include "database/Parallel.h"
#include "database/ParallelLines.h"
#include "database/ReadableFile.h"
#include "database/RecordScan.h"
#include "database/RtfDocument.h"

namespace zindra {
namespace {

// Below this the threads cost more than they save.
constexpr std::uint64_t kLargeFile = 8 * kParallelPiece;

// Pieces that are whole blocks of the digest: each thread hashes what it read.
static_assert(kParallelPiece % ContentDigest::kBlock == 0);

// The whole file, its pieces read by all the threads at once: each pays for
// the fresh memory it fills. With `digest`, the digest of what was read.
std::optional<TextBytes> readWhole(int fd, std::size_t size, ContentDigest* digest)
{
    TextBytes bytes;
    bytes.reserve(size);
    adviseLargePages(bytes);
    bytes.resize(size);
    const std::size_t pieces = (size + kParallelPiece - 1) / kParallelPiece;
    std::vector<std::uint64_t> hashes(digest ? size / ContentDigest::kBlock + 1 : 0);
    std::atomic<bool> complete{true};
    forEachInParallel(pieces, [&](std::size_t i, unsigned) {
        const std::size_t begin = i * kParallelPiece;
        const std::size_t length = std::min(kParallelPiece, size - begin);
        if (!readFileAt(fd, bytes.data() + begin, length, begin)) {
            complete = false;
            return;
        }
        if (!digest)
            return;
        for (std::size_t at = begin; at < begin + length; at += ContentDigest::kBlock) {
            const std::size_t block = std::min(ContentDigest::kBlock, begin + length - at);
            hashes[at / ContentDigest::kBlock] = ContentDigest::blockHash(std::string_view(bytes.data() + at, block));
        }
    });
    // A file whose size changed while it was read is read again as a whole.
    if (!complete || !sizeUnchanged(fd, size))
        return std::nullopt;
    for (std::size_t at = 0; digest && at < size; at += ContentDigest::kBlock)
        digest->addBlockHash(hashes[at / ContentDigest::kBlock], std::min(ContentDigest::kBlock, size - at));
    return bytes;
}

} // namespace

std::optional<TextLines> readLargeCheatFile(const ReadableFile& file, FileIdentity* identity)
{
    const int fd = file.fd();
    const std::uint64_t size = file.sizeWhenOpened();
    if (size < kLargeFile)
        return std::nullopt;

    char head[5];
    if (!readFileAt(fd, head, sizeof head, 0)
        || QStringConverter::encodingForData(QByteArrayView(head, qsizetype(sizeof head))))
        return std::nullopt; // Unicode text: decoded whole
    ContentDigest digest;
    ContentDigest* const digestRead = identity ? &digest : nullptr;

    std::optional<TextLines> lines;
    if (!rtf::isRtf(std::string_view(head, sizeof head))) {
        lines = readPlainLines(fd, size, kMarker, kParallelPiece, digestRead);
    } else {
        std::optional<TextBytes> bytes = readWhole(fd, std::size_t(size), digestRead);
        if (!bytes)
            return std::nullopt;
        // The text is written over the bytes; those it wrote over that the
        // reader needs after all are read again, from the same file.
        const auto readAgain = [fd, size](std::size_t offset, char* into, std::size_t length) {
            return readFileAt(fd, into, length, offset) && sizeUnchanged(fd, size);
        };
        std::optional<TextBytes> text = rtf::readDocumentTextInPlace(std::move(*bytes), rtf::RawBytes::CodePage, readAgain);
        if (text)
            lines = linesOfText(std::move(*text), kMarker);
    }
    if (lines && identity)
        *identity = identityOf(fd, digest);
    return lines;
}

} // namespace zindra
