#pragma once
// A program a test starts and watches: killed when the test leaves, whether
// it passed or failed, so that no window outlives it.
#include <QProcess>

struct RunningProgram {
    QProcess process;
    ~RunningProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};
