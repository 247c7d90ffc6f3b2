// The windows as the reader left them: each setting kept when a window
// closes and restored at the next start, never the search text; no settings
// start the windows as they always started, and a settings file that cannot
// be read, or a value out of range, falls back to that start, quietly.
#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/SearchBar.h"
#include "platform/SplitterBar.h"
#include "platform/ZoomableTextEdit.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/Files.h"
#include "support/MessageBoxCatcher.h"
#include "support/ModalWindows.h"
#include "support/Mouse.h"
#include "windows/WindowSettings.h"
#include "windows/cheatpan.h"
#include "windows/cheats.h"

namespace {

// The comma and the brackets have a meaning in an INI file, so this title comes back unharmed only
// if it is written and read with proper quoting.
const char kLongTitle[] = "Legend of Zelda, The - A Link to the Past (USA) [Nintendo - Super Nintendo]";

// The designed start, with no settings.
constexpr int kListWidth = 161;
constexpr int kUpperPane = 257;

// A collection, and the user's settings in a file of their own.
struct Reader {
    // Both folders are temporary and go away with the Reader, so it has to outlive each Start made
    // from it.
    CheatsFolder folder;
    QTemporaryDir home;
    // Just the path: no file is there until a test or a closing window writes one, which is how a
    // first start is had.
    QString settingsPath() const { return home.filePath(QStringLiteral("Zindra.conf")); }
    bool ready()
    {
        // Three entries, each opened by "-!-": "Abc" and the long title with a line of body, and
        // "Zelda" with none.
        return home.isValid()
            && folder.write(crlfLines({"-!-", "Abc", "corpo", "-!-", kLongTitle, "Premi su", "-!-", "Zelda"}));
    }
};

// A start of the program on the reader's collection and settings.
struct Start {
    explicit Start(const Reader& reader)
        : settings(reader.settingsPath(), QSettings::IniFormat), form(reader.folder.path())
    {
        form.InitCheats();
        // This call hands the settings to the form, after InitCheats(). What was remembered is
        // back in place when the constructor returns, so tests can look at the form at once.
        form.rememberIn(&settings);
    }
    // Declared before the form so that it is destroyed after it; the form is given a pointer to
    // it.
    QSettings settings;
    TCheatsForm form;
};

// A drag of the splitter that ends with the list this wide.
void dragListTo(SplitterBar* splitter, QWidget* window, int width)
{
    const QPoint grab(1, 100);
    sendMouse(splitter, QEvent::MouseButtonPress, grab);
    // The bar is held one pixel from its left edge, so it is dropped one pixel further: for 420
    // the mouse ends at 421 and the bar's edge at 420. The point is given in window coordinates
    // and must be mapped to the splitter's own, which mouse events use.
    const QPoint drop = splitter->mapFrom(window, QPoint(width + 1, 100));
    sendMouse(splitter, QEvent::MouseMove, drop);
    sendMouse(splitter, QEvent::MouseButtonRelease, drop);
}

// The main window's remembered state, side by side for a comparison.
struct MainState {
    int listWidth;
    int columnWidth;
    int zoom;
    bool inText;
    QString selected; // empty: nothing selected
    bool paneShown;
    bool operator==(const MainState&) const = default;
};

// isVisibleTo() asks whether the pane would show along with the form, so the answer does not
// depend on the form itself being on the screen.
MainState stateOf(const TCheatsForm& form)
{
    // Negative when nothing is selected; it must not be used to look up an entry then.
    const int row = form.ElencoCheats->selectedRow();
    return {form.ElencoCheats->width(),
            form.ElencoCheats->columnWidth(),
            form.TestoCheat->zoomPercent(),
            form.Ricerca->inText()->isChecked(),
            row < 0 ? QString() : QString::fromStdString(form.ElencoCheats->entries()->entry(row).Title),
            form.TestoCheat->isVisibleTo(&form)};
}

// The column is 4 less than the list: 161 gives 157. The other expected widths in these tests
// follow the same rule.
const MainState kDesignedStart{kListWidth, kListWidth - 4, 100, false, QString(), false};

// A settings file's bytes, NULs included.
template <std::size_t N>
QByteArray raw(const char (&bytes)[N])
{
    // The length is given because the noise below starts with a NUL. Taken as a C string it would
    // be empty, and an empty file column asks for a folder instead. N - 1 leaves out the literal's
    // own terminator.
    return QByteArray(bytes, N - 1);
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print both states in words. It has to come before the first comparison
// that uses it, and the string is made with qstrdup() because Qt Test frees it with delete[].
template <>
char* toString(const MainState& s)
{
    return qstrdup(QStringLiteral("width %1, column %2, zoom %3, inText %4, selected \"%5\", pane %6")
                       .arg(s.listWidth)
                       .arg(s.columnWidth)
                       .arg(s.zoom)
                       .arg(s.inText)
                       .arg(s.selected)
                       .arg(s.paneShown)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestWindowSettings : public QObject {
    Q_OBJECT
private slots:
    void noSettingsStartAsAlways();
    void mainWindowComesBackAsItWasLeft();
    void updateWindowComesBackAsItWasLeft();
    void badSettingsGiveTheDesignedStart_data();
    void badSettingsGiveTheDesignedStart();
    void badUpdateWindowSettingsGiveTheDesignedStart_data();
    void badUpdateWindowSettingsGiveTheDesignedStart();
};

void TestWindowSettings::noSettingsStartAsAlways()
{
    Reader reader;
    QVERIFY(reader.ready());
    Start start(reader);
    QCOMPARE(stateOf(start.form), kDesignedStart);
    // A form that is never given settings must look the same as one given empty settings.
    TCheatsForm without(reader.folder.path());
    without.InitCheats();
    QCOMPARE(stateOf(without), kDesignedStart);
}

void TestWindowSettings::mainWindowComesBackAsItWasLeft()
{
    Reader reader;
    QVERIFY(reader.ready());
    {
        // The inner block ends this start before the file is read: destroying the QSettings writes
        // out what is still pending.
        Start first(reader);
        dragListTo(first.form.Splitter1, &first.form, 420);
        // Two steps up from 100 make the 125 expected below.
        first.form.TestoCheat->zoomViewIn();
        first.form.TestoCheat->zoomViewIn();
        first.form.Ricerca->inText()->setChecked(true);
        first.form.ElencoCheats->selectRow(rowOf(*first.form.ElencoCheats->entries(), kLongTitle));
        // Typed but never kept; the game shown stays the one it matches.
        first.form.Ricerca->field()->setText(QStringLiteral("legend"));
        // 420 - 4 = 416 for the column. The parentheses keep the macro from taking the commas in
        // the braces for its own.
        QCOMPARE(stateOf(first.form), (MainState{420, 416, 125, true, kLongTitle, true}));
        // Closing is what saves the state.
        first.form.close();
    }
    // The search for the bytes is case-sensitive: the saved title has "Legend" with a capital, so
    // just the typed word could match.
    QVERIFY2(!fileBytes(reader.settingsPath()).contains("legend"), fileBytes(reader.settingsPath()).constData());

    Start second(reader);
    QCOMPARE(stateOf(second.form), (MainState{420, 416, 125, true, kLongTitle, true}));
    QCOMPARE(second.form.Ricerca->field()->text(), QString());
    // The row being selected is not enough; the game's text has to be back in the pane as well.
    QVERIFY(second.form.TestoCheat->toPlainText().startsWith(QLatin1String(kLongTitle)));

    // A game closed with the banner is no longer the one shown.
    second.form.Image1Click();
    second.form.close();
    // This start lives on until the test ends, so its settings are not written by destruction;
    // without sync() the third start could read the old file.
    second.settings.sync();
    Start third(reader);
    // Width, zoom and toggle are as before; just the game and its pane are gone.
    QCOMPARE(stateOf(third.form), (MainState{420, 416, 125, true, QString(), false}));
}

// Through the main window's Aggiorna, as the maintainer opens it.
void TestWindowSettings::updateWindowComesBackAsItWasLeft()
{
    Reader reader;
    QVERIFY(reader.ready());
    Start start(reader);

    QList<int> left;
    // Set up before the click, because what it does to the window has to be done by the time
    // click() returns: the results are checked right after.
    whenUpdateWindowOpens([&](TCheatUpdate* window) {
        dragListTo(window->Splitter1, window, 300);
        // The two sizes and the handle add up to the panel's height, so the splitter has no reason
        // to scale them and 150 stays 150.
        window->Panel1->setSizes({150, window->Panel1->height() - 150 - window->Panel1->handleWidth()});
        left = window->Panel1->sizes();
        window->SpeedButton2->click();
    });
    start.form.Aggiorna->click();
    // value(0) gives 0 for an empty list, so a window that never opened fails here and does not
    // crash.
    QCOMPARE(left.value(0), 150);

    int listWidth = 0;
    int columnWidth = 0;
    QList<int> restored;
    whenUpdateWindowOpens([&](TCheatUpdate* window) {
        listWidth = window->ElencoNuoviCheats->width();
        columnWidth = window->ElencoNuoviCheats->columnWidth();
        restored = window->Panel1->sizes();
        window->SpeedButton2->click();
    });
    // The same start opens the window again, so its layout has to come back within one run and not
    // just after a restart.
    start.form.Aggiorna->click();
    QCOMPARE(listWidth, 300);
    QCOMPARE(columnWidth, 296);
    QCOMPARE(restored.value(0), 150);
}

void TestWindowSettings::badSettingsGiveTheDesignedStart_data()
{
    QTest::addColumn<QByteArray>("file"); // what the settings file holds; empty: a folder in its place
    QTest::addColumn<MainState>("expected");
    // The designed start but for the zoom: the good Zoom=150 has to survive the bad value next to
    // it.
    const MainState zoomed{kListWidth, kListWidth - 4, 150, false, QString(), false};

    // Nothing of a file that cannot be read, its good lines included.
    QTest::newRow("a folder") << QByteArray() << kDesignedStart;
    // The section lacks its closing bracket. Both values below it would be valid, yet neither may
    // be used.
    QTest::newRow("a broken section") << QByteArray("[CheatsForm\nListWidth=300\nZoom=150\n") << kDesignedStart;
    QTest::newRow("binary noise") << raw("\x00\xff\xfe\x01PK\x03\x04\n\xff=\xff\n\x00=\x00\n") << kDesignedStart;
    // Each bad value alone falls back; the good ones beside it stay.
    QTest::newRow("wider than the screen") << QByteArray("[CheatsForm]\nListWidth=5000\nZoom=150\n") << zoomed;
    QTest::newRow("narrower than a drag") << QByteArray("[CheatsForm]\nListWidth=12\nZoom=150\n") << zoomed;
    QTest::newRow("negative width") << QByteArray("[CheatsForm]\nListWidth=-300\nZoom=150\n") << zoomed;
    QTest::newRow("width in words") << QByteArray("[CheatsForm]\nListWidth=largo\nZoom=150\n") << zoomed;
    // QSettings reads an unquoted comma as a list, so this value is two strings and not a number.
    QTest::newRow("two widths") << QByteArray("[CheatsForm]\nListWidth=300, 400\nZoom=150\n") << zoomed;
    QTest::newRow("zoom -40") << QByteArray("[CheatsForm]\nZoom=-40\n") << kDesignedStart;
    // Within the range of the zoom but between two of its steps; it is dropped, not rounded to a
    // neighbour.
    QTest::newRow("zoom of no step") << QByteArray("[CheatsForm]\nZoom=133\n") << kDesignedStart;
    QTest::newRow("zoom past the last step") << QByteArray("[CheatsForm]\nZoom=100000\n") << kDesignedStart;
    QTest::newRow("toggle in words") << QByteArray("[CheatsForm]\nInText=forse\nZoom=150\n") << zoomed;
    QTest::newRow("game no longer there") << QByteArray("[CheatsForm]\nGame=Pac-Man\nZoom=150\n") << zoomed;
    // Both titles are in the collection, but a list names no single game, so nothing is selected.
    QTest::newRow("game as a list") << QByteArray("[CheatsForm]\nGame=Abc, Zelda\nZoom=150\n") << zoomed;
}

void TestWindowSettings::badSettingsGiveTheDesignedStart()
{
    QFETCH(QByteArray, file);
    QFETCH(MainState, expected);
    Reader reader;
    QVERIFY(reader.ready());
    // A folder at that path cannot be opened as a file, and the settings cannot be saved over it
    // at closing either.
    if (file.isEmpty())
        QVERIFY(QDir().mkdir(reader.settingsPath()));
    else
        QVERIFY(writeBytes(reader.settingsPath(), file));

    MessageBoxCatcher box;
    // Armed before the start, so that a message shown while the settings are read is counted too.
    box.arm();
    {
        Start start(reader);
        QCOMPARE(stateOf(start.form), expected);
        start.form.close();
    }
    // A message box put off to a later turn of the event loop gets the time to appear before the
    // count is checked.
    QTest::qWait(100);
    QCOMPARE(box.seen, 0);
}

void TestWindowSettings::badUpdateWindowSettingsGiveTheDesignedStart_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<int>("upperPane");

    QTest::newRow("good") << QByteArray("[CheatUpdate]\nListWidth=300\nPaneSizes=150, 200\n") << 300 << 150;
    QTest::newRow("a broken section") << QByteArray("[CheatUpdate\nListWidth=300\nPaneSizes=150, 200\n")
                                      << kListWidth << kUpperPane;
    // Width and panes are judged apart: here the width falls back to 161 and the 150 stays, while
    // the next row has it the other way round.
    QTest::newRow("wider than the screen") << QByteArray("[CheatUpdate]\nListWidth=5000\nPaneSizes=150, 200\n")
                                           << kListWidth << 150;
    QTest::newRow("one pane") << QByteArray("[CheatUpdate]\nListWidth=300\nPaneSizes=150\n") << 300 << kUpperPane;
    QTest::newRow("three panes") << QByteArray("[CheatUpdate]\nPaneSizes=150, 200, 10\n") << kListWidth << kUpperPane;
    QTest::newRow("a pane of none") << QByteArray("[CheatUpdate]\nPaneSizes=0, 200\n") << kListWidth << kUpperPane;
    QTest::newRow("negative pane") << QByteArray("[CheatUpdate]\nPaneSizes=-40, 200\n") << kListWidth << kUpperPane;
    // The two sizes stand or fall together: the good 150 is dropped along with the bad one.
    QTest::newRow("taller than the screen") << QByteArray("[CheatUpdate]\nPaneSizes=150, 99999\n") << kListWidth
                                            << kUpperPane;
    QTest::newRow("panes in words") << QByteArray("[CheatUpdate]\nPaneSizes=alto, basso\n") << kListWidth
                                    << kUpperPane;
}

void TestWindowSettings::badUpdateWindowSettingsGiveTheDesignedStart()
{
    QFETCH(QByteArray, file);
    QFETCH(int, listWidth);
    QFETCH(int, upperPane);
    Reader reader;
    QVERIFY(reader.ready());
    QVERIFY(writeBytes(reader.settingsPath(), file));
    const QSettings settings(reader.settingsPath(), QSettings::IniFormat);

    MessageBoxCatcher box;
    box.arm();
    // The window is made and restored directly, without the main window, so a wrong result can
    // come only from reading the settings.
    TCheatUpdate window(reader.folder.path(), nullptr);
    restoreUpdateWindow(window, settings);
    QCOMPARE(window.ElencoNuoviCheats->width(), listWidth);
    QCOMPARE(window.ElencoNuoviCheats->columnWidth(), listWidth - 4);
    // The upper pane is enough: the splitter gives the lower one what is left of the height, so
    // its stored size need not come back exactly.
    QCOMPARE(window.Panel1->sizes().value(0), upperPane);
    QTest::qWait(100);
    QCOMPARE(box.seen, 0);
}

QTEST_MAIN(TestWindowSettings)
#include "tst_windows_settings.moc"
