#pragma once
// Reading a big cheats file on every core.
#include <QString>
#include <optional>

#include "database/TextLines.h"

namespace zindra {

// The lines of a cheats file read as readCheatFile reads it, with the work
// spread over the cores, and the marker lines found on the way. Nothing when
// the file is not one for this way (small, not a regular file, beginning with
// a byte-order mark, RTF that our reader rejects, changed while read, or not
// to be opened): readCheatFile's own reading then takes it.
std::optional<TextLines> readLargeCheatFile(const QString& path);

} // namespace zindra
