// The plain-text line reader: bytes split into lines at CR LF, lone CR and
// lone LF, then decoded from the code page, or from Unicode after a
// byte-order mark.
//
// Checked: the lines and their line ends give back the bytes exactly, no line
// holds a line end, the empty piece after a final line end is no line, the
// decoded lines encode back to the same bytes, and Unicode text, however
// damaged, reads as valid UTF-8. Divided in pieces on several threads, from
// memory or from a file, the lines and the lines that hold the marker are the
// same as divided whole.
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "FuzzCheck.h"
#include "database/CheatFile.h"
#include "database/CodePage.h"
#include "database/ParallelLines.h"
#include "database/RecordScan.h"
#include "database/RtfDocument.h"
#include "database/TextLines.h"

using namespace zindra;

namespace {

bool sameLines(const TextLines& a, const TextLines& b)
{
    if (a.count() != b.count() || a.linesContaining(kMarker) != b.linesContaining(kMarker))
        return false;
    for (std::size_t k = 0; k < a.count(); ++k) {
        if (a.line(k) != b.line(k))
            return false;
    }
    return true;
}

// The bytes as a file in memory, read in pieces.
std::optional<TextLines> readInPieces(std::string_view bytes, std::size_t piece)
{
    const int fd = ::memfd_create("cheats.dat", 0);
    if (fd < 0)
        return std::nullopt;
    std::optional<TextLines> lines;
    if (::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()))
        lines = readPlainLines(fd, bytes.size(), kMarker, piece);
    ::close(fd);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = bytesOf(data, size);
    const TextLines lines = TextLines::fromText(std::string(bytes));

    std::size_t pos = 0;
    for (std::size_t k = 0; k < lines.count(); ++k) {
        const std::string_view line = lines.line(k);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
        FUZZ_CHECK(bytes.substr(pos, line.size()) == line);
        pos += line.size();
        if (bytes.substr(pos, 2) == "\r\n") {
            pos += 2;
        } else if (pos < size) {
            FUZZ_CHECK(bytes[pos] == '\r' || bytes[pos] == '\n');
            ++pos;
        } else {
            FUZZ_CHECK(k + 1 == lines.count()); // only the last line may lack a line end
        }
    }
    FUZZ_CHECK(pos == size);
    FUZZ_CHECK(lines.line(lines.count()).empty());
    FUZZ_CHECK(lines.line(std::size_t(-1)).empty());

    const std::size_t piece = 1 + (size > 0 ? std::uint8_t(bytes[0]) % 20 : 0);
    FUZZ_CHECK(sameLines(linesOfText(TextBytes(bytes.begin(), bytes.end()), kMarker, piece), lines));

    const TextLines decoded = linesFromContent(bytes);
    if (fileContent(TextBytes(bytes.begin(), bytes.end())).encoding == rtf::RawBytes::Utf8) {
        for (std::size_t k = 0; k < decoded.count(); ++k)
            FUZZ_CHECK(isUtf8(decoded.line(k)));
        return 0;
    }
    // Content the RTF reader takes is not plain text.
    if (rtf::readText(bytes))
        return 0;
    FUZZ_CHECK(decoded.count() == lines.count());
    const std::optional<TextLines> fromFile = readInPieces(bytes, piece);
    FUZZ_CHECK(fromFile && sameLines(*fromFile, decoded));
    for (std::size_t k = 0; k < lines.count(); ++k) {
        std::string encoded;
        FUZZ_CHECK(cp1252::encode(decoded.line(k), encoded) == std::string_view::npos);
        FUZZ_CHECK(encoded == lines.line(k));
    }
    return 0;
}
