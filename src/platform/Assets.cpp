#include "platform/Assets.h"

#include <QByteArray>
#include <QImageReader>
#include <QString>

QImage assetImage(const char* name)
{
    // Read in the format its name gives: left to find the format, the reader
    // loads every image plugin first to ask it, each a library to map at start-up.
    const QByteArray file(name);
    QImageReader reader(QStringLiteral(":/assets/images/") + QLatin1String(file), file.mid(file.lastIndexOf('.') + 1));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/assets/images/zindra.ico"));
}
