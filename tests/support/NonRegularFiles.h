#pragma once
// Things that can stand at a file's place and are not regular files: reading
// one must fail at once, neither waiting for a writer nor reading for ever.
#include <QString>
#include <QStringList>

// "fifo" (with no writer), "socket" (with no listener), "zero" and
// "urandom" (links to those devices), "folder".
QStringList nonRegularFileKinds();

// Makes one of them at path. False when the system would not.
[[nodiscard]] bool makeNonRegularFile(const QString& path, const QString& kind);
