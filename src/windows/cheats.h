#pragma once
// The main window: the banner strip with its buttons across the top, the
// list of games on the left, the splitter, and the content area with the
// background picture and the entry pane.
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ZoomableTextEdit.h" // the entry pane: a QTextEdit to those who use it

namespace zindra {
struct CheatEntry;
class LineList;
}
class Collection;
class CollectionPlace;
class EntryFill;
class EntryListView;
class FlatSpeedButton;
class FrameLayout;
class PictureBox;
class PrinterChoice;
class QFrame;
class QKeySequence;
class QSettings;
class SearchBar;
class SearchHighlights;
class SplitterBar;
class TSplash;

// Layout and look that the handlers and tests share.
inline constexpr int kBannerTileWidth = 198;
inline constexpr int kExitButtonMargin = 4;
// The search field's place in the strip: right of the place of Aggiorna,
// whether or not it shows, as wide as the exit button leaves room for.
inline constexpr int kSearchBarLeft = 252;
inline constexpr int kSearchBarWidth = 340;
QRect searchBarGeometry(int exitButtonLeft);

// "Zindra (<count> Gabole trovate)"
QString countCaption(std::size_t count);
// Where the banner tile is drawn across a strip of the given width: from 0,
// every tile width, the last at the greatest multiple not beyond the width.
std::vector<int> bannerTilePositions(int stripWidth);
// Draws the tile onto surface at those places; what falls outside is clipped.
void paintBannerTiles(QImage& surface, const QImage& tile, int stripWidth);
// The list's font size in points for its height in pixels.
int listFontPointSize(int listHeight);
// The exit button's left edge: kExitButtonMargin from the strip's right end.
int exitButtonLeft(int panelWidth, int buttonWidth);
// True for the hidden gesture that reveals the update button: the middle
// button with both Shift and Alt held. Any other press closes the program.
bool exitGestureRevealsUpdate(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

class TCheatsForm : public QWidget {
    Q_OBJECT
public:
    // place: where the collection is read and saved.
    explicit TCheatsForm(const CollectionPlace& place, QWidget* parent = nullptr);
    // dataDir: the folder of cheats.dat, read and saved there.
    explicit TCheatsForm(const QString& dataDir, QWidget* parent = nullptr);
    ~TCheatsForm() override;

    // The window that shows the progress of every build.
    void setSplash(TSplash* splash) { splash_ = splash; }
    // The collection the list shows.
    Collection* collection() const { return collection_; }
    // The title of the entry the pane shows, while it shows one.
    const std::optional<std::string>& shownTitle() const { return shownTitle_; }
    // Restores the window as the reader left it (WindowSettings) and keeps
    // it there again when the window closes, with the update window's too.
    // settings outlives the window. Without, nothing is kept.
    void rememberIn(QSettings* settings);

    // Builds the list of games from cheats.dat. Fails (and changes nothing)
    // when the file cannot be read.
    void InitCheats();

    // Handlers.
    void FormCreate();
    void FormResize();
    void Splitter1Moved();
    void FormPaint();
    void SpeedButton2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Opens a fresh update window, modally; after Ok rebuilds the list from the new file.
    void AggiornaClick();

    // Handlers of the shown entry, its printing and copying.
    void ElencoCheatsClick();
    void ElencoCheatsChange(int row);
    void ElencoCheatsExit();
    void TestoCheatEnter();
    void Image1Click();
    void PrintClick();
    void ClipCopyClick();

    // Handlers of the search.
    // The query changed: the shown entry's occurrences of its words are highlighted.
    void RicercaChange();
    // F3 and Shift+F3: the next and the previous occurrence, round the entry.
    void TrovaSuccessivo();
    void TrovaPrecedente();
    // Ctrl+P: Stampa, when it is enabled.
    void StampaKey();

    // Components, in the order they are declared for the window.
    // The print dialog and the printer chosen in it, kept for the run.
    std::unique_ptr<PrinterChoice> PrintDialog1;
    QFrame* Panel3;
    FlatSpeedButton* SpeedButton1;
    FlatSpeedButton* ClipCopy;
    FlatSpeedButton* Aggiorna;
    FlatSpeedButton* SpeedButton2;
    // The search field and its toggle, in the strip.
    SearchBar* Ricerca;
    EntryListView* ElencoCheats;
    SplitterBar* Splitter1;
    ZoomableTextEdit* TestoCheat;
    PictureBox* Image1;
    PictureBox* Image7;
    PictureBox* Image2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createComponents();
    void connectHandlers();
    void placeExitButton();
    void enablePrintAndCopyBySelection();
    // Puts the entry into the pane, a big one a part at a time.
    void showEntry(const zindra::LineList& lines);
    // What copying and printing take: the whole entry in the pane.
    void fillWholeEntry();
    void addShortcut(const QKeySequence& keys, std::function<void()> handler);

    Collection* collection_; // made first: the list shows its entries
    FrameLayout* frame_ = nullptr;
    TSplash* splash_ = nullptr;
    QSettings* settings_ = nullptr;
    std::optional<std::string> shownTitle_;
    std::unique_ptr<SearchHighlights> highlights_; // in the entry pane
    std::unique_ptr<EntryFill> fill_; // of the entry shown
    // The entry the display routine put into the pane in this turn of the
    // event loop, if any.
    const zindra::CheatEntry* shownThisTurn_ = nullptr;
    // What the banner was last drawn for; drawing the same again needs no repaint.
    struct BannerState {
        QSize surface;
        qint64 tile = 0;
        int strip = -1;
        bool operator==(const BannerState&) const = default;
    } banner_;
};
