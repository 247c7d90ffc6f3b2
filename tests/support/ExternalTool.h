#pragma once
// Running a command-line tool from a test and keeping what it said.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolResult {
    bool finished = false; // started, and ended by itself within the time given
    int exitCode = -1;
    QString out;
    QString err;
    bool succeeded() const { return finished && exitCode == 0; }
    // The command's own words, for a failure message.
    QString report() const;
};

// Runs program (looked up on the PATH) with arguments and waits for it.
ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
