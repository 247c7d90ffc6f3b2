#pragma once
// The main window: the banner strip with its buttons across the top, the
// list of games on the left, the splitter, and the content area with the
// background picture and the entry pane.
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <vector>

class Collection;
class EntryListView;
class FlatSpeedButton;
class FrameLayout;
class PictureBox;
class PrinterChoice;
class QFrame;
class QTextEdit;
class SplitterBar;
class TSplash;

// Layout and look that the handlers and tests share.
inline constexpr int kBannerTileWidth = 198;
inline constexpr int kExitButtonMargin = 4;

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
    // dataDir: the folder of cheats.dat, the executable's own.
    explicit TCheatsForm(const QString& dataDir, QWidget* parent = nullptr);
    ~TCheatsForm() override;

    // The window that shows the progress of every build.
    void setSplash(TSplash* splash) { splash_ = splash; }
    // The collection the list shows.
    Collection* collection() const { return collection_; }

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

    // Components, in the order they are declared for the window.
    // The print dialog and the printer chosen in it, kept for the run.
    std::unique_ptr<PrinterChoice> PrintDialog1;
    QFrame* Panel3;
    FlatSpeedButton* SpeedButton1;
    FlatSpeedButton* ClipCopy;
    FlatSpeedButton* Aggiorna;
    FlatSpeedButton* SpeedButton2;
    EntryListView* ElencoCheats;
    SplitterBar* Splitter1;
    QTextEdit* TestoCheat;
    PictureBox* Image1;
    PictureBox* Image7;
    PictureBox* Image2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createComponents();
    void connectHandlers();
    void placeExitButton();
    void enablePrintAndCopyBySelection();

    Collection* collection_; // made first: the list shows its entries
    FrameLayout* frame_ = nullptr;
    TSplash* splash_ = nullptr;
    // What the banner was last drawn for; drawing the same again needs no repaint.
    struct BannerState {
        QSize surface;
        qint64 tile = 0;
        int strip = -1;
        bool operator==(const BannerState&) const = default;
    } banner_;
};
