// The failures of the database module: kind, message and where they were raised.
#include <QtTest>

#include "database/Errors.h"

using namespace zindra;

namespace {

// Two separate places that raise the same kind of failure.
__attribute__((noinline)) const void* raisedHere() { return FileOpenError("/x").address(); }
__attribute__((noinline)) const void* raisedThere() { return FileOpenError("/y").address(); }
__attribute__((noinline)) const void* baseRaisedHere() { return Error("Kind", "here").address(); }
__attribute__((noinline)) const void* baseRaisedThere() { return Error("Kind", "there").address(); }

} // namespace

class TestErrors : public QObject {
    Q_OBJECT
private slots:
    void kindsAndMessages_data();
    void kindsAndMessages();
    void addressIsThePlaceThatRaised();
};

void TestErrors::kindsAndMessages_data()
{
    QTest::addColumn<std::function<Error()>>("make");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("open") << std::function<Error()>([] { return FileOpenError("/opt/zindra/cheats.dat"); })
                          << "FileOpenError" << "Cannot open file /opt/zindra/cheats.dat";
    QTest::newRow("load") << std::function<Error()>([] { return LoadStreamError(); }) << "LoadStreamError"
                          << "Failed to Load Stream";
    QTest::newRow("create") << std::function<Error()>([] { return FileCreateError("/opt/città/cheats.dat"); })
                            << "FileCreateError" << "Cannot create file /opt/città/cheats.dat";
    QTest::newRow("write") << std::function<Error()>([] { return StreamWriteError(); }) << "StreamWriteError"
                           << "Stream write error";
    QTest::newRow("entry") << std::function<Error()>([] { return InvalidEntryError("gabola \"X\""); })
                           << "InvalidEntryError" << "gabola \"X\"";
}

void TestErrors::kindsAndMessages()
{
    QFETCH(std::function<Error()>, make);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const Error error = make();
    QCOMPARE(QString::fromUtf8(error.kind()), kind);
    QCOMPARE(QString::fromUtf8(error.what()), message);
}

// The start-up error report shows the address of the code that raised the
// failure: one place always gives the same address, two places two addresses.
void TestErrors::addressIsThePlaceThatRaised()
{
    QVERIFY(raisedHere() != nullptr);
    QCOMPARE(raisedHere(), raisedHere());
    QVERIFY(raisedHere() != raisedThere());
    QCOMPARE(baseRaisedHere(), baseRaisedHere());
    QVERIFY(baseRaisedHere() != baseRaisedThere());
}

QTEST_APPLESS_MAIN(TestErrors)
#include "tst_database_errors.moc"
