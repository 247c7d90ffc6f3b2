#include "platform/Assets.h"

#include <QString>

QImage assetImage(const char* name)
{
    return QImage(QStringLiteral(":/assets/images/") + QLatin1String(name));
}

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/assets/images/zindra.ico"));
}
