// Placeholder until the reader lands: accepts no content, so every file reads as plain text.
#include "database/RtfDocument.h"

namespace zindra::rtf {
bool isRtf(std::string_view bytes) noexcept { return bytes.substr(0, 5) == "{\\rtf"; }
std::optional<std::string> readText(std::string_view) { return std::nullopt; }
std::optional<std::vector<Paragraph>> readFormatted(std::string_view) { return std::nullopt; }
} // namespace zindra::rtf
