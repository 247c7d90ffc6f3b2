#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>

// The whole file, or "<unreadable>" so that a comparison fails visibly.
QByteArray fileBytes(const QString& path);

// Creates or replaces the file with exactly these bytes.
[[nodiscard]] bool writeBytes(const QString& path, const QByteArray& bytes);

QByteArray bytesOf(const std::string& s);

// Every name in the folder, hidden ones too, sorted.
QStringList folderEntries(const QString& dir);
