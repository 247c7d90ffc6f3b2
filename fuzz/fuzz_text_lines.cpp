// The plain-text line reader: bytes split into lines at CR LF, lone CR and
// lone LF, then decoded from the code page, or from Unicode after a
// byte-order mark.
//
// Checked: the lines and their line ends give back the bytes exactly, no line
// holds a line end, the empty piece after a final line end is no line, the
// decoded lines encode back to the same bytes, and Unicode text, however
// damaged, reads as valid UTF-8.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "database/CheatFile.h"
#include "database/CodePage.h"
#include "database/RtfDocument.h"
#include "database/TextLines.h"

using namespace zindra;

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

    const TextLines decoded = linesFromContent(bytes);
    if (fileContent(std::string(bytes)).encoding == rtf::RawBytes::Utf8) {
        for (std::size_t k = 0; k < decoded.count(); ++k)
            FUZZ_CHECK(isUtf8(decoded.line(k)));
        return 0;
    }
    // Content the RTF reader takes is not plain text.
    if (rtf::readText(bytes))
        return 0;
    FUZZ_CHECK(decoded.count() == lines.count());
    for (std::size_t k = 0; k < lines.count(); ++k) {
        std::string encoded;
        FUZZ_CHECK(cp1252::encode(decoded.line(k), encoded) == std::string_view::npos);
        FUZZ_CHECK(encoded == lines.line(k));
    }
    return 0;
}
