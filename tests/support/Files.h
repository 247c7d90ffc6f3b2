#pragma once
#include <QByteArray>
#include <QString>

// The whole file, or "<unreadable>" so that a comparison fails visibly.
QByteArray fileBytes(const QString& path);
