#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <string>

// The whole file, or "<unreadable>" so that a comparison fails visibly.
QByteArray fileBytes(const QString& path);

// Creates or replaces the file with exactly these bytes.
[[nodiscard]] bool writeBytes(const QString& path, const QByteArray& bytes);

QByteArray bytesOf(const std::string& s);

// A file opened with open(2), closed as it goes; fd() is -1 when it could not be opened.
class OpenFile {
public:
    explicit OpenFile(const QString& path, int flags = O_RDONLY);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Every name in the folder, hidden ones too, sorted.
QStringList folderEntries(const QString& dir);
