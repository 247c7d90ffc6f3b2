// How failures reach the user: the texts of the two reports, the box a
// handler's failure shows, and that the program goes on after it.
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "database/Errors.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "support/MessageBoxCatcher.h"

// Checks the wording of failure reports and what happens after a handler throws. The table-driven
// tests feed messages to the two formatters, whose rules for the closing full stop differ, and
// another test turns captured exceptions into a kind, a message and an address. The last two tests
// provoke real failures, one inside guarded() and one in a bare event handler. Both arm a
// MessageBoxCatcher first, then read what it recorded. They need the Application that main
// creates.
class TestErrorReports : public QObject {
    Q_OBJECT
private slots:
    void lastChanceMessage_data();
    void lastChanceMessage();
    void eventLoopMessage_data();
    void eventLoopMessage();
    void describesOurFailuresAndForeignOnes();
    void aGuardedHandlerShowsTheBoxAndStops();
    void aFailureThatEscapesAHandlerStopsAtTheApplication();
};

void TestErrorReports::lastChanceMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expectedTail");
    QTest::newRow("no full stop: one is added")
        << "Cannot open file /opt/zindra/cheats.dat" << "\nCannot open file /opt/zindra/cheats.dat.";
    QTest::newRow("a full stop already") << "Stream write error." << "\nStream write error.";
    // Only a full stop counts as an ending here, so "!" still gets one, and an empty message
    // becomes a lone "." on its line.
    QTest::newRow("ends with another mark") << "Failed to Load Stream!" << "\nFailed to Load Stream!.";
    QTest::newRow("empty message") << "" << "\n.";
}

void TestErrorReports::lastChanceMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, expectedTail);
    const auto address = reinterpret_cast<const void*>(quintptr(0x4a2bc0));
    const QString text = formatLastChanceMessage("FileOpenError", "zindra", address, message);
    // The address is in upper-case hex, zero-padded to two digits per pointer byte: with 8-byte
    // pointers, 00000000004A2BC0.
    const QString head = QStringLiteral("Exception FileOpenError in module zindra at %1.")
                             .arg(QStringLiteral("4A2BC0").rightJustified(int(sizeof(void*) * 2), '0'));
    QCOMPARE(text, head + expectedTail);
}

void TestErrorReports::eventLoopMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends with a letter") << "Cannot open file x" << "Cannot open file x.";
    QTest::newRow("ends with a digit") << "Error 5" << "Error 5.";
    QTest::newRow("ends with a full stop") << "Done." << "Done.";
    // The full stop is added only when the last character's code is above that of '.' (0x2E): '/'
    // is 0x2F and gets one, while '-' (0x2D), '!', ')' and the space are below and do not. An
    // empty message stays empty.
    QTest::newRow("ends with '/', just after '.'") << "/tmp/" << "/tmp/.";
    QTest::newRow("ends with '-', just before '.'") << "a-" << "a-";
    QTest::newRow("ends with '!'") << "Stop!" << "Stop!";
    QTest::newRow("ends with ')'") << "(x)" << "(x)";
    QTest::newRow("ends with a space") << "x " << "x ";
    QTest::newRow("ends with an accented letter") << QString::fromUtf8("perch\u00e9") << QString::fromUtf8("perch\u00e9.");
    QTest::newRow("empty") << "" << "";
}

void TestErrorReports::eventLoopMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The :: is needed: inside the class the plain name finds the test slot, which takes no
    // arguments.
    QCOMPARE(::eventLoopMessage(message), shown);
}

void TestErrorReports::describesOurFailuresAndForeignOnes()
{
    const void* raisedAt = nullptr;
    std::exception_ptr ours;
    try {
        throw zindra::FileOpenError("/data/cheats.dat");
    } catch (const zindra::Error& e) {
        raisedAt = e.address();
        // The exception_ptr keeps the exception alive past the catch block, so it can be described
        // outside any handler.
        ours = std::current_exception();
    }
    const FailureReport report = describeFailure(ours);
    QCOMPARE(report.kind, QStringLiteral("FileOpenError"));
    QCOMPARE(report.message, QStringLiteral("Cannot open file /data/cheats.dat"));
    QVERIFY(report.address != nullptr);
    QCOMPARE(report.address, raisedAt);

    const FailureReport foreign = describeFailure(std::make_exception_ptr(std::length_error("too long")));
    QCOMPARE(foreign.kind, QStringLiteral("std::length_error"));
    QCOMPARE(foreign.message, QStringLiteral("too long"));

    // An int has no what(), so only the type name is fixed and the message merely has to be
    // non-empty.
    const FailureReport odd = describeFailure(std::make_exception_ptr(42));
    QCOMPARE(odd.kind, QStringLiteral("int"));
    QVERIFY(!odd.message.isEmpty());
}

void TestErrorReports::aGuardedHandlerShowsTheBoxAndStops()
{
    MessageBoxCatcher box;
    box.arm();
    bool reachedAfterThrow = false;
    bool wentOn = false;
    guarded([&] {
        throw zindra::LoadStreamError();
        reachedAfterThrow = true;
    });
    // Reached only if guarded() returns normally instead of letting the exception through.
    wentOn = true;

    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("Zindra"));
    QCOMPARE(box.text, QStringLiteral("Failed to Load Stream."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!reachedAfterThrow);
    QVERIFY(wentOn);
}

// A widget whose event handler throws, as a handler without the guard would.
class ThrowingWidget : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { throw zindra::StreamWriteError(); }
};

void TestErrorReports::aFailureThatEscapesAHandlerStopsAtTheApplication()
{
    ThrowingWidget widget;
    widget.resize(50, 50);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    MessageBoxCatcher box;
    box.arm();
    // The click sends a press and a release; only the press throws, hence one box.
    QTest::mouseClick(&widget, Qt::LeftButton);
    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("Zindra"));
    QCOMPARE(box.text, QStringLiteral("Stream write error."));
    // The program goes on: events are still handled.
    QVERIFY(widget.isVisible());
    bool ran = false;
    // Queued, so the lambda runs only when events are next processed, which QTRY_VERIFY does while
    // it waits.
    QMetaObject::invokeMethod(&widget, [&] { ran = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(ran);
}

int main(int argc, char** argv)
{
    // Written out instead of QTEST_MAIN, which would create a plain QApplication without the
    // handling under test.
    Application app(argc, argv);
    TestErrorReports tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_platform_errors.moc"
