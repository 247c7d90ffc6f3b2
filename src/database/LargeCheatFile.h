#pragma once
// Reading a big cheats file on every core.
#include <optional>

#include "database/FileIdentity.h"
#include "database/TextLines.h"

namespace zindra {

class ReadableFile;

// The lines of an open cheats file read as readCheatFile reads it, with the
// work spread over the cores, and the marker lines found on the way; with
// `identity`, also the identity of exactly the bytes read. Nothing when the
// file is not one for this way (small, beginning with a byte-order mark, or
// changed while read): readCheatFile's own reading then takes it.
std::optional<TextLines> readLargeCheatFile(const ReadableFile& file, FileIdentity* identity = nullptr);

} // namespace zindra
