// The RTF reader over arbitrary bytes, and over the same bytes made valid
// UTF-8 with bytes 0x80-0xFF read as UTF-8 (a file saved as Unicode text).
//
// Checked: the text reading and the formatted reading accept and reject the
// same content; the text read over the bytes themselves, whole or divided
// between two readers, is the same as read beside them; the text is UTF-8; it is the paragraphs' text, each ended by
// a line end (the last one may lack it); and the paragraphs written as RTF
// read back the same, runs of one format merged and empty runs dropped.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "database/CodePage.h"
#include "database/RtfDocument.h"

using namespace zindra;

namespace {

std::vector<rtf::Paragraph> normalised(const std::vector<rtf::Paragraph>& paragraphs)
{
    std::vector<rtf::Paragraph> out;
    for (const rtf::Paragraph& paragraph : paragraphs) {
        rtf::Paragraph& merged = out.emplace_back();
        for (const rtf::Run& run : paragraph.runs) {
            if (run.text.empty())
                continue;
            if (!merged.runs.empty() && merged.runs.back().format == run.format)
                merged.runs.back().text += run.text;
            else
                merged.runs.push_back(run);
        }
    }
    return out;
}

void dump(const char* what, const std::vector<rtf::Paragraph>& paragraphs)
{
    std::fprintf(stderr, "%s:\n", what);
    for (const rtf::Paragraph& paragraph : paragraphs) {
        std::fprintf(stderr, "  paragraph\n");
        for (const rtf::Run& run : paragraph.runs) {
            const rtf::CharFormat& f = run.format;
            std::fprintf(stderr, "    [%s] face \"%s\" %d%s%s%s%s colour %s\n", run.text.c_str(), f.face.c_str(),
                         f.halfPoints, f.bold ? " bold" : "", f.italic ? " italic" : "", f.underline ? " underline" : "",
                         f.strikeOut ? " strike" : "", f.color ? std::to_string(*f.color).c_str() : "auto");
        }
    }
}

// The reading's checks, for one way of reading the bytes.
void check(std::string_view bytes, rtf::RawBytes raw)
{
    const std::optional<std::string> text = rtf::readText(bytes, raw);
    const std::optional<std::vector<rtf::Paragraph>> paragraphs = rtf::readFormatted(bytes, raw);
    FUZZ_CHECK(text.has_value() == paragraphs.has_value());
    const auto readAgain = [&](std::size_t offset, char* into, std::size_t length) {
        FUZZ_CHECK(offset + length == bytes.size());
        std::memcpy(into, bytes.data() + offset, length);
        return true;
    };
    const std::optional<TextBytes> inPlace
        = rtf::readDocumentTextInPlace(TextBytes(bytes.begin(), bytes.end()), raw, readAgain);
    FUZZ_CHECK(text.has_value() == inPlace.has_value());
    if (!text)
        return;
    FUZZ_CHECK(std::string_view(inPlace->data(), inPlace->size()) == *text);
    // Divided between two readers anywhere, the text is the same.
    for (const std::size_t split : {bytes.size() / 2, bytes.size() / 3 + 1}) {
        const std::optional<TextBytes> divided = rtf::detail::readDocumentTextInPlaceSplitAt(
            TextBytes(bytes.begin(), bytes.end()), raw, readAgain, std::min(split, bytes.size()));
        FUZZ_CHECK(divided && std::string_view(divided->data(), divided->size()) == *text);
    }
    FUZZ_CHECK(isUtf8(*text));

    std::string joined;
    for (std::size_t i = 0; i < paragraphs->size(); ++i) {
        if (i > 0)
            joined += '\n';
        for (const rtf::Run& run : (*paragraphs)[i].runs)
            joined += run.text;
    }
    FUZZ_CHECK(*text == joined || *text == joined + '\n');

    const std::optional<std::vector<rtf::Paragraph>> back = rtf::readFormatted(rtf::write(*paragraphs));
    FUZZ_CHECK(back.has_value());
    if (normalised(*back) != normalised(*paragraphs)) {
        dump("read", *paragraphs);
        dump("written and read again", *back);
        FUZZ_CHECK(normalised(*back) == normalised(*paragraphs));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = bytesOf(data, size);
    check(bytes, rtf::RawBytes::CodePage);
    const std::string utf8 = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
    check(utf8, rtf::RawBytes::Utf8);
    return 0;
}
