/*
 * Turns a cheats file into UTF-8 lines. readCheatFile first offers the file to readLargeCheatFile
 * and, when that yields nothing, reads it whole; fileContent then settles the encoding from any
 * byte-order mark, and linesOf tries RTF before plain text. linesFromContent joins at fileContent
 * with a copy of its bytes. The encoding tag travels with the bytes because both readings depend
 * on it.
 */
#include "database/CheatFile.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

#include "database/CodePage.h"
#include "database/LargeCheatFile.h"
#include "database/ReadableFile.h"
#include "database/RtfDocument.h"

namespace zindra {

TextBytes readFileBytes(const QString& path, FileIdentity* identity)
{
    return ReadableFile(path).readAll(identity);
}

FileContent fileContent(TextBytes bytes)
{
    const std::optional<QStringConverter::Encoding> unicode =
        QStringConverter::encodingForData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!unicode)
        return {std::move(bytes), rtf::RawBytes::CodePage};
    // The decoder drops the mark. Stateless: a sequence cut short at the end,
    // or a lone surrogate, becomes U+FFFD rather than nothing.
    QStringDecoder decoder(*unicode, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    bytes = TextBytes(); // a big file is held twice at most
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // requiredSpace is an upper bound, so the buffer is trimmed afterwards to the end that
    // appendToBuffer returns.
    TextBytes utf8(std::size_t(encoder.requiredSpace(text.size())));
    utf8.resize(std::size_t(encoder.appendToBuffer(utf8.data(), text) - utf8.data()));
    return {std::move(utf8), rtf::RawBytes::Utf8};
}

TextBytes plainText(FileContent content)
{
    // Bytes tagged Utf8 were converted by fileContent; decoding them again would turn "é" (C3 A9)
    // into "Ã©".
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
    if (std::optional<TextBytes> text = rtf::readDocumentText(content.view(), content.encoding))
        return TextLines::fromText(std::move(*text));
    // The RTF reader was given only a view, so the bytes are still whole here and can be moved.
    return TextLines::fromText(plainText(std::move(content)));
}

} // namespace

TextLines readCheatFile(const QString& path, FileIdentity* identity)
{
    const ReadableFile file(path);
    if (std::optional<TextLines> lines = readLargeCheatFile(file, identity))
        return std::move(*lines);
    return linesOf(fileContent(file.readAll(identity)));
}

TextLines linesFromContent(std::string_view bytes)
{
    return linesOf(fileContent(TextBytes(bytes.begin(), bytes.end())));
}

} // namespace zindra
