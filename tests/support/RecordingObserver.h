#pragma once
// A build's observer that writes down what the build told it, in order.
#include <QString>
#include <QStringList>

#include "collection/Collection.h"

class RecordingObserver : public BuildObserver {
public:
    void started(long long lastLine) override { events << QStringLiteral("started %1").arg(lastLine); }
    void scanning() override { events << QStringLiteral("scanning"); }
    void examined(std::size_t line) override { events << QStringLiteral("line %1").arg(line); }
    void finished() override { events << QStringLiteral("finished"); }
    QStringList events;
};
