#include "database/CheatFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <optional>

#include "database/CodePage.h"
#include "database/Errors.h"
#include "database/LargeCheatFile.h"
#include "database/LargePages.h"
#include "database/RtfDocument.h"

namespace zindra {
namespace {

std::string fullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

} // namespace

std::string readFileBytes(const QString& path)
{
    QFile file(path);
    // Qt refuses to open a directory for reading, so a folder in the file's
    // place fails here like a missing or unreadable file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileOpenError(fullPath(path));

    // The size is a hint only (files in /proc report 0): read on to the end.
    // Room is reserved for decoding the code page in place: memory that is
    // reserved but never written costs nothing.
    const std::size_t expected = std::size_t(std::max<qint64>(file.size(), 0));
    std::string bytes;
    bytes.reserve(expected + expected / 4 + 1);
    adviseLargePages(bytes);
    bytes.resize(expected + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qint64 got = file.read(bytes.data() + used, qint64(bytes.size() - used));
        if (got < 0)
            throw LoadStreamError();
        if (got == 0)
            break;
        used += std::size_t(got);
    }
    bytes.resize(used);
    return bytes;
}

bool readFileAt(int fd, void* into, std::size_t length, std::uint64_t offset)
{
    auto* at = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(fd, at, length, off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw LoadStreamError();
        }
        if (got == 0)
            return false;
        at += got;
        length -= std::size_t(got);
        offset += std::uint64_t(got);
    }
    return true;
}

namespace {

// Plain text in the code page as UTF-8, in the same buffer.
std::string plainText(std::string&& bytes)
{
    cp1252::decodeInPlace(bytes);
    return std::move(bytes);
}

std::optional<TextBytes> richText(std::string_view bytes)
{
    if (!rtf::isRtf(bytes))
        return std::nullopt;
    return rtf::readDocumentText(bytes);
}

} // namespace

QString databasePath(const QString& executableDir)
{
    return executableDir + QStringLiteral("/cheats.dat");
}

TextLines readCheatFile(const QString& path)
{
    if (std::optional<TextLines> lines = readLargeCheatFile(path))
        return std::move(*lines);
    std::string bytes = readFileBytes(path);
    if (std::optional<TextBytes> text = richText(bytes))
        return TextLines::fromText(std::move(*text));
    return TextLines::fromText(plainText(std::move(bytes)));
}

TextLines linesFromContent(std::string_view bytes)
{
    if (std::optional<TextBytes> text = richText(bytes))
        return TextLines::fromText(std::move(*text));
    return TextLines::fromText(cp1252::decode(bytes));
}

} // namespace zindra
