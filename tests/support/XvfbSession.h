#pragma once
// A private X server for end-to-end tests, and xdotool to drive the windows
// on it. available() is false when either program is missing.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

#include "support/TestUser.h"

class XvfbSession {
public:
    XvfbSession();
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    static bool available();
    // Starts the server; false when it did not come up.
    bool start();
    QString display() const { return display_; }

    // An environment for a program on this display (the xcb platform), as a
    // user of the session's own.
    QProcessEnvironment environment() const;
    // Runs xdotool with the arguments; its standard output, trimmed, or
    // nothing when it failed or took longer than timeoutMs.
    std::optional<QString> xdotool(const QStringList& arguments, int timeoutMs = 20000) const;

private:
    QProcess server_;
    QString display_;
    TestUser user_;
};
