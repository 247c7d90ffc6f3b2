// The failures of the database module: kind, message and where they were raised.
#include <QtTest>

#include "database/Errors.h"

using namespace zindra;

namespace {

// Two separate places that raise the same kind of failure.
__attribute__((noinline)) const void* raisedHere() { return FileOpenError("/x").address(); }
// Kept out of line so that its code stays in a function of its own; inlined into the test, the
// address would lie outside the function it is compared with.
__attribute__((noinline)) const void* raisedThere() { return FileOpenError("/y").address(); }
// The base class is raised directly here, so the address must also be right with no derived
// constructor in between.
__attribute__((noinline)) const void* baseRaisedHere() { return Error("Kind", "m").address(); }
__attribute__((noinline)) const void* baseRaisedThere() { return Error("Kind", "m").address(); }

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
    // Each row holds a maker, not an error. Its return type turns every derived error into a plain
    // Error, so kind and message must survive in the base part alone.
    QTest::addColumn<std::function<Error()>>("make");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("open") << std::function<Error()>([] { return FileOpenError("/opt/zindra/cheats.dat"); })
                          << "FileOpenError" << "Cannot open file /opt/zindra/cheats.dat";
    QTest::newRow("load") << std::function<Error()>([] { return LoadStreamError(); }) << "LoadStreamError"
                          << "Failed to Load Stream";
    // The accented letter takes two bytes in UTF-8, and both must reach the message unchanged.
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
// failure: two places give two addresses, each inside its own function.
void TestErrors::addressIsThePlaceThatRaised()
{
    const auto inside = [](const void* address, const void* function) {
        // Compared as integers, since ordering pointers to unrelated things has no defined result.
        // For a function at 0x1000, addresses 0x1001 to 0x10ff pass: its very start does not
        // count, and 256 bytes bound these short functions.
        const auto a = reinterpret_cast<std::uintptr_t>(address);
        const auto f = reinterpret_cast<std::uintptr_t>(function);
        return a > f && a < f + 256;
    };
    const void* here = raisedHere();
    const void* there = raisedThere();
    // Differing is not enough, as two wrong addresses could differ too; the range checks tie each
    // one to its own function.
    QVERIFY(here != there);
    QVERIFY(inside(here, reinterpret_cast<const void*>(&raisedHere)));
    QVERIFY(inside(there, reinterpret_cast<const void*>(&raisedThere)));
    QVERIFY(inside(baseRaisedHere(), reinterpret_cast<const void*>(&baseRaisedHere)));
    QVERIFY(inside(baseRaisedThere(), reinterpret_cast<const void*>(&baseRaisedThere)));
}

// No application object is created: these tests use neither an event loop nor widgets.
QTEST_APPLESS_MAIN(TestErrors)
#include "tst_database_errors.moc"
