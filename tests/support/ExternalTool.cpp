/*
 * Runs a program to its end or its time limit and returns its exit code and output in one
 * ToolResult, with a missing program reported the same way.
 */
#include "support/ExternalTool.h"

#include <QProcess>
#include <QStandardPaths>

QString ToolResult::report() const
{
    // The last arg call fills its three places in one pass, so a "%4" within the tool's output
    // stays as it is.
    return QStringLiteral("exit %1%2\n%3\n%4")
        .arg(exitCode)
        .arg(finished ? QString() : QStringLiteral(" (did not finish)"), out, err);
}

ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs,
                   const QProcessEnvironment& environment)
{
    ToolResult result;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        result.err = program + QStringLiteral(" is not installed");
        return result;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    result.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    // Still running here means that the time ran out; the tool is killed, and what it printed
    // until then is still collected below.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = result.finished ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}
