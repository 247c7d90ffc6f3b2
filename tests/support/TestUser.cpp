/*
 * Lays out a private home as two folders, config and data, and points a program at them through
 * its environment. The paths are derived from the temporary folder, which goes away with the
 * object.
 */
#include "support/TestUser.h"

#include <QDir>

TestUser::TestUser()
{
    QDir(home_.path()).mkpath(QStringLiteral("config"));
    QDir(home_.path()).mkpath(QStringLiteral("data"));
}

QString TestUser::configHome() const
{
    return home_.filePath(QStringLiteral("config"));
}

QString TestUser::dataHome() const
{
    return home_.filePath(QStringLiteral("data"));
}

QString TestUser::collectionPath() const
{
    return dataHome() + QStringLiteral("/zindra/cheats.dat");
}

QString TestUser::settingsPath() const
{
    return configHome() + QStringLiteral("/zindra/Zindra.conf");
}

QProcessEnvironment TestUser::environment(QProcessEnvironment base) const
{
    // Replaces any value already in base, so the real user's folders do not show through.
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    base.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    return base;
}
