/*
 * Takes the prefix before converting to UTF-16, so a huge line costs only its shown part; a prefix
 * shorter in bytes means a cut.
 */
#include "collection/ShownText.h"

#include "database/Utf8.h"

QString shownText(std::string_view utf8, std::size_t characters, bool* cut)
{
    const std::string_view shown = zindra::utf8::prefix(utf8, characters);
    const bool isCut = shown.size() < utf8.size();
    if (cut)
        *cut = isCut;
    QString text = QString::fromUtf8(shown.data(), qsizetype(shown.size()));
    if (isCut)
        text += QString::fromUtf8(zindra::utf8::kCutMark.data(), qsizetype(zindra::utf8::kCutMark.size()));
    return text;
}
