// New cheats files read for the lower pane with the splash window in front:
// its bar moves while the event loop turns and other windows repaint, and it
// goes away at the end, also when reading fails.
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "database/Errors.h"
#include "support/Files.h"
#include "windows/PaneLoadProgress.h"
#include "windows/SplashForm.h"

class TestPaneLoadProgress : public QObject {
    Q_OBJECT
private slots:
    void barMovesWhileTheWindowsRepaint();
    void aFailureHidesTheSplash();
};

void TestPaneLoadProgress::barMovesWhileTheWindowsRepaint()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("grande.txt");
    QVERIFY(writeBytes(path, QByteArray("-!-\r\nGioco con un titolo\r\nPremi SU, GIU e START\r\n").repeated(1 << 20)));

    // Another window, which must repaint meanwhile, and the bar's values
    // seen from the event loop.
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    TSplash splash(nullptr);
    QList<int> values;
    bool splashShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        splashShown = splashShown || splash.isVisible();
        if (values.isEmpty() || values.back() != splash.CheatTrovati->value())
            values.append(splash.CheatTrovati->value());
        other.update();
    });
    watch.start(1);
    int paints = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    other.installEventFilter(&counter);

    const zindra::LoadedPane pane = loadWithProgress({{path, {}}}, &splash);
    QCOMPARE(pane.text.paragraphCount(), std::size_t(3 * (1 << 20) + 1));
    QVERIFY(splashShown);
    QVERIFY(!splash.isVisible());
    QVERIFY2(values.size() > 2, "the bar should move while the file is read");
    QVERIFY(std::is_sorted(values.begin(), values.end()));
    QCOMPARE(splash.CheatTrovati->value(), splash.CheatTrovati->maximum());
    QVERIFY(paints > 1);
}

void TestPaneLoadProgress::aFailureHidesTheSplash()
{
    TSplash splash(nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("mancante.rtf");
    try {
        loadWithProgress({{path, {}}}, &splash);
        QFAIL("loaded");
    } catch (const zindra::FileOpenError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), "Cannot open file " + path);
    }
    QVERIFY(!splash.isVisible());
}

QTEST_MAIN(TestPaneLoadProgress)
#include "tst_windows_paneloadprogress.moc"
