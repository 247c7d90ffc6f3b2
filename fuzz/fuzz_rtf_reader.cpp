// The RTF reader over arbitrary bytes.
//
// Checked: the text reading and the formatted reading accept and reject the
// same content; the text is UTF-8; and it is the paragraphs' text, each ended
// by a line end (the last one may lack it).
#include <cstdint>

#include "FuzzCheck.h"
#include "database/CodePage.h"
#include "database/RtfDocument.h"

using namespace zindra;

namespace {

bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (!cp1252::nextUtf8(text, i))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = bytesOf(data, size);
    const std::optional<std::string> text = rtf::readText(bytes);
    const std::optional<std::vector<rtf::Paragraph>> paragraphs = rtf::readFormatted(bytes);
    FUZZ_CHECK(text.has_value() == paragraphs.has_value());
    if (!text)
        return 0;
    FUZZ_CHECK(isUtf8(*text));

    std::string joined;
    for (std::size_t i = 0; i < paragraphs->size(); ++i) {
        if (i > 0)
            joined += '\n';
        for (const rtf::Run& run : (*paragraphs)[i].runs)
            joined += run.text;
    }
    FUZZ_CHECK(*text == joined || *text == joined + '\n');
    return 0;
}
