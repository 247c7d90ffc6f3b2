#include "collection/PendingRead.h"

#include <QFileInfo>
#include <system_error>

#include "database/CheatFile.h"

PendingRead::PendingRead(const QString& path, Reader read) : path_(path)
{
    if (!read)
        read = [](const QString& file) { return zindra::readCheatFile(file); };
    auto task = [read = std::move(read), path] { return read(path); };
    try {
        lines_ = std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        lines_ = std::async(std::launch::deferred, std::move(task));
    }
}

// The future of an asynchronous call waits for its thread as it goes.
PendingRead::~PendingRead() = default;

zindra::TextLines PendingRead::take()
{
    return lines_.get();
}

QString executableFolder()
{
    // What the kernel names the running executable, links resolved.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).path();
}
