#include "database/CheatFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/CodePage.h"
#include "database/Errors.h"
#include "database/LargePages.h"
#include "database/RtfDocument.h"

namespace zindra {
namespace {

std::string fullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

} // namespace

std::string readFileBytes(const QString& path, FileIdentity* identity)
{
    // Only a regular file has an end: a FIFO, a device such as /dev/zero, a
    // socket or a folder fails here like a missing file. Opened without
    // blocking, since opening a FIFO that has no writer would wait for one;
    // the flag changes nothing for a regular file. A link is followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileOpenError(fullPath(path));
    QFile file;
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileOpenError(fullPath(path));
    }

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
    if (identity)
        *identity = identityOf(file.handle(), bytes);
    return bytes;
}

FileContent fileContent(std::string bytes)
{
    const std::optional<QStringConverter::Encoding> unicode =
        QStringConverter::encodingForData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!unicode)
        return {std::move(bytes), rtf::RawBytes::CodePage};
    // The decoder drops the mark. Stateless: a sequence cut short at the end,
    // or a lone surrogate, becomes U+FFFD rather than nothing.
    QStringDecoder decoder(*unicode, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    bytes = std::string(); // a big file is held twice at most
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    std::string utf8(std::size_t(encoder.requiredSpace(text.size())), '\0');
    utf8.resize(std::size_t(encoder.appendToBuffer(utf8.data(), text) - utf8.data()));
    return {std::move(utf8), rtf::RawBytes::Utf8};
}

std::string plainText(FileContent content)
{
    if (content.encoding == rtf::RawBytes::CodePage)
        cp1252::decodeInPlace(content.bytes); // in the same buffer
    return std::move(content.bytes);
}

QString databasePath(const QString& executableDir)
{
    return executableDir + QStringLiteral("/cheats.dat");
}

namespace {

TextLines linesOf(FileContent content)
{
    if (std::optional<std::string> text = rtf::readText(content.bytes, content.encoding))
        return TextLines::fromText(std::move(*text));
    return TextLines::fromText(plainText(std::move(content)));
}

} // namespace

TextLines readCheatFile(const QString& path, FileIdentity* identity)
{
    return linesOf(fileContent(readFileBytes(path, identity)));
}

TextLines linesFromContent(std::string_view bytes)
{
    return linesOf(fileContent(std::string(bytes)));
}

} // namespace zindra
