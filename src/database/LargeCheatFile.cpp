#include "database/LargeCheatFile.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "database/CheatFile.h"
#include "database/Errors.h"
#include "database/LargePages.h"
#include "database/Parallel.h"
#include "database/ParallelLines.h"
#include "database/RecordScan.h"
#include "database/RtfDocument.h"

namespace zindra {
namespace {

// Below this the threads cost more than they save.
constexpr std::uint64_t kLargeFile = 8 * kParallelPiece;

// The whole file, its pieces read by all the threads at once: each pays for
// the fresh memory it fills.
std::optional<TextBytes> readWhole(int fd, std::size_t size)
{
    TextBytes bytes;
    bytes.reserve(size);
    adviseLargePages(bytes);
    bytes.resize(size);
    std::atomic<bool> complete{true};
    forEachInParallel((size + kParallelPiece - 1) / kParallelPiece, [&](std::size_t i, unsigned) {
        const std::size_t begin = i * kParallelPiece;
        if (!readFileAt(fd, bytes.data() + begin, std::min(kParallelPiece, size - begin), begin))
            complete = false;
    });
    if (!complete)
        return std::nullopt;
    return bytes;
}

bool startsWithByteOrderMark(std::string_view head)
{
    return head.starts_with("\xEF\xBB\xBF") || head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

} // namespace

std::optional<TextLines> readLargeCheatFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const int fd = file.handle();
    struct stat status{};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || std::uint64_t(status.st_size) < kLargeFile)
        return std::nullopt;
    const std::uint64_t size = std::uint64_t(status.st_size);

    char head[5];
    if (!readFileAt(fd, head, sizeof head, 0) || startsWithByteOrderMark(std::string_view(head, sizeof head)))
        return std::nullopt;
    if (!rtf::isRtf(std::string_view(head, sizeof head)))
        return readPlainLines(fd, size, kMarker);

    std::optional<TextBytes> text;
    {
        const std::optional<TextBytes> bytes = readWhole(fd, std::size_t(size));
        if (!bytes)
            return std::nullopt;
        // The bytes are not read again, unless the reader rejects them: then
        // the usual reading reads the file again.
        text = rtf::readDocumentText(std::string_view(bytes->data(), bytes->size()), rtf::InputAfterReading::Discarded);
    }
    if (!text)
        return std::nullopt;
    return linesOfText(std::move(*text), kMarker);
}

} // namespace zindra
