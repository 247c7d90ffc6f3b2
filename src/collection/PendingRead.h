#pragma once
// cheats.dat read on a thread of its own from the program's first moment,
// while the application, its connection to the display and its windows are
// made; the collection's first load then takes what that reading gave (the
// lines, or the error it met) instead of reading the file itself. The thread
// touches no widget and no object of the collection: it only reads the file.
#include <QString>
#include <functional>
#include <future>

#include "database/TextLines.h"

class PendingRead {
public:
    using Reader = std::function<zindra::TextLines(const QString& path)>;

    // Starts reading path with `read` (readCheatFile unless given another).
    // With no thread to be had, the file is read when it is taken instead.
    explicit PendingRead(const QString& path, Reader read = {});
    // Waits for the reading to end, if it runs: no thread outlives it.
    ~PendingRead();
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;

    const QString& path() const noexcept { return path_; }

    // What reading the file gave: its lines, or the exception that reading
    // threw, thrown here. Waits for the reading to end. Once only.
    zindra::TextLines take();

private:
    QString path_;
    std::future<zindra::TextLines> lines_;
};

// The folder of the running executable, as QCoreApplication::applicationDirPath
// gives it, but known before the application object exists. Empty when the
// system does not tell.
QString executableFolder();
