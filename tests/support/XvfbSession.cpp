/*
 * Runs a private X server as a child process and points other programs at its display. start() has
 * to succeed first, because it fills in the display name that environment() hands out. xdotool()
 * runs its tool in that same environment, so it reaches the windows of programs started with
 * environment(). The server runs until the session is destroyed.
 */
#include "support/XvfbSession.h"

#include <QStandardPaths>

XvfbSession::XvfbSession() = default;

XvfbSession::~XvfbSession()
{
    // A server that ignores the request for five seconds is killed; the last wait collects the
    // process before its QProcess goes away.
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(5000);
    }
}

bool XvfbSession::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

bool XvfbSession::start()
{
    // The server picks a free display and writes its number once it accepts clients.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    if (!server_.waitForStarted(10000))
        return false;
    QByteArray out;
    // The number may arrive in pieces: "1" and then "2\n" must give :12, so reading goes on to the
    // line end.
    while (!out.contains('\n')) {
        if (!server_.waitForReadyRead(15000))
            return false;
        out += server_.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok)
        return false;
    display_ = QStringLiteral(":%1").arg(number);
    return true;
}

QProcessEnvironment XvfbSession::environment() const
{
    QProcessEnvironment env = user_.environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

std::optional<QString> XvfbSession::xdotool(const QStringList& arguments, int timeoutMs) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    // This is false for a tool that could not start as well as for a slow one.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(5000);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}
