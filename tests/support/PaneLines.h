#pragma once
// What the merge reads from a lower pane, for the pane's tests.
#include <QStringList>

class LargeTextEdit;

// The pane's lines as "Unisci" takes them.
QStringList mergedLines(const LargeTextEdit& pane);
