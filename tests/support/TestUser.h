#pragma once
// A user of a test's own: their configuration and data folders
// (XDG_CONFIG_HOME, XDG_DATA_HOME) in a temporary folder, so that nothing a
// program keeps reaches the machine's own user, and a test sees what it kept.
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class TestUser {
public:
    TestUser();
    bool isValid() const { return home_.isValid(); }
    QString configHome() const;
    QString dataHome() const;
    // Where the program keeps this user's own collection and settings.
    QString collectionPath() const;
    QString settingsPath() const;

    // base with this user's folders.
    QProcessEnvironment environment(QProcessEnvironment base) const;

private:
    QTemporaryDir home_;
};
