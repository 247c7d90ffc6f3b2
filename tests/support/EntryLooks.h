#pragma once
// The looks an entry must have in each window, written out here so that what
// a pane shows is compared with them and never with the program's own styles.
#include <QColor>
#include <optional>

#include "windows/RenderEntry.h"

// The main window: an olive title at 20 pt, an aqua body at 12 pt.
inline const EntryStyle kViewerLook{{QColor(128, 128, 0), 20, QStringLiteral("Times New Roman")},
                                    {QColor(0, 255, 255), 12, QStringLiteral("Times New Roman")}};
// The update window: both in the automatic colour, the title at 24 pt, the body at 14 pt.
inline const EntryStyle kUpdateWindowLook{{std::nullopt, 24, QStringLiteral("Times New Roman")},
                                          {std::nullopt, 14, QStringLiteral("Times New Roman")}};
