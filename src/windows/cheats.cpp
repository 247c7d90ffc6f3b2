/*
 * Builds the main window: a list of entries at one side, a pane showing the chosen entry, and a
 * strip of buttons, search field and tiled banner. The constructor makes and wires everything but
 * loads nothing; InitCheats reads the collection and puts the count in the title. Choosing a row
 * leads through ElencoCheatsChange or ElencoCheatsClick to showEntry, which fills the pane piece
 * by piece through fill_ and tells highlights_ what to mark. Printing and copying first finish
 * that fill. AggiornaClick runs the update window and rebuilds the list only after Ok.
 */
#include "windows/cheats.h"

#include <QCloseEvent>
#include <QFrame>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <memory>

#include "collection/Collection.h"
#include "collection/CollectionPlace.h"
#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "platform/Assets.h"
#include "platform/EntryClipboard.h"
#include "platform/LongLines.h"
#include "platform/EntryListView.h"
#include "platform/ErrorReport.h"
#include "platform/EventHook.h"
#include "platform/FlatSpeedButton.h"
#include "platform/FrameLayout.h"
#include "platform/PictureBox.h"
#include "platform/PrintDocument.h"
#include "platform/PrinterChoice.h"
#include "platform/SearchBar.h"
#include "platform/SearchHighlights.h"
#include "platform/SplitterBar.h"
#include "platform/WindowFreeze.h"
#include "platform/ZoomableTextEdit.h"
#include "windows/BuildProgress.h"
#include "windows/RenderEntry.h"
#include "windows/SplashForm.h"
#include "windows/WindowSettings.h"
#include "windows/cheatpan.h"

namespace {

// The buttons must fit in this height: the exit button ends at 3 + 33 = 36, the others at 9 + 22 =
// 31.
constexpr int kPanelHeight = 39;
constexpr int kDesignedListWidth = 161;
// Pixels kept free between the search bar's right end and the exit button.
constexpr int kSearchBarGap = 6;

} // namespace

// The number goes in without digit grouping: 1250 gives "Zindra (1250 Gabole trovate)".
QString countCaption(std::size_t count)
{
    return QStringLiteral("Zindra (%1 Gabole trovate)").arg(count);
}

// Left edges of the tiles that cover the strip. The body runs before the test, so even a width of
// 0 gives one tile at 0. A width that is an exact multiple of the tile gets one more tile starting
// at the right edge, which is harmless because painting clips it. The tile width must be positive
// or the loop would not end.
std::vector<int> bannerTilePositions(int stripWidth)
{
    std::vector<int> positions;
    int x = 0;
    do {
        positions.push_back(x);
        x += kBannerTileWidth;
    } while (x <= stripWidth);
    return positions;
}

void paintBannerTiles(QImage& surface, const QImage& tile, int stripWidth)
{
    // Without a picture there is nothing to draw, and the surface keeps what it had.
    if (tile.isNull())
        return;
    QPainter painter(&surface);
    for (int x : bannerTilePositions(stripWidth))
        painter.drawImage(x, 0, tile);
}

// One point for each 20 pixels of list height, rounded down: 512 gives 25, and anything under 20
// gives 0, which the caller has to raise to a usable size.
int listFontPointSize(int listHeight)
{
    return listHeight / 20;
}

// Measured from the panel's right edge; a panel narrower than the button and its margin gives a
// negative left edge.
int exitButtonLeft(int panelWidth, int buttonWidth)
{
    return panelWidth - buttonWidth - kExitButtonMargin;
}

// The bar takes its full width when there is room and shrinks as the exit button moves left. With
// the button at 696 its right end is at most 690; when no room is left the width stays at 0
// instead of turning negative.
QRect searchBarGeometry(int exitButtonLeft)
{
    const int room = exitButtonLeft - kSearchBarGap - kSearchBarLeft;
    return {kSearchBarLeft, 9, std::clamp(room, 0, kSearchBarWidth), 22};
}

// Only Shift and Alt are tested, so holding Ctrl as well still counts.
bool exitGestureRevealsUpdate(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    return button == Qt::MiddleButton && modifiers.testFlag(Qt::ShiftModifier)
        && modifiers.testFlag(Qt::AltModifier);
}

TCheatsForm::TCheatsForm(const QString& dataDir, QWidget* parent)
    : TCheatsForm(CollectionPlace::inFolder(dataDir), parent)
{
}

TCheatsForm::TCheatsForm(const CollectionPlace& place, QWidget* parent)
    : QWidget(parent)
    , PrintDialog1(std::make_unique<PrinterChoice>())
    , collection_(new Collection(place, this))
{
    setWindowTitle(QStringLiteral("Zindra"));
    setWindowIcon(programIcon());
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    createComponents();
    connectHandlers();

    // The designed size, centred; the window is shown maximised.
    resize(779, 512);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The layout comes before FormCreate, which derives the list's font from the height the list
    // has by then.
    frame_->layOut();
    guarded([this] { FormCreate(); });
}

TCheatsForm::~TCheatsForm()
{
    // Children go in the order they were made, the buttons before the list:
    // the list's focus leaving as it goes must reach no handler.
    disconnect(ElencoCheats, nullptr, this, nullptr);
    // The hooks' lambdas hold this window's pointer and are separate from the signal connections
    // cut above, so they are removed here too. The child widgets outlive this destructor's body,
    // and a focus change while they are being deleted would otherwise call a handler that touches
    // deleted buttons.
    for (QObject* watched : {static_cast<QObject*>(ElencoCheats), static_cast<QObject*>(TestoCheat),
                             static_cast<QObject*>(Image1)})
        EventHook::removeAll(watched);
}

void TCheatsForm::createComponents()
{
    Panel3 = new QFrame(this);
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setLineWidth(1);
    Panel3->setFocusPolicy(Qt::TabFocus);
    // The strip keeps the system's panel colour, not the window's black.
    QPalette panel = Panel3->palette();
    panel.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Window));
    Panel3->setPalette(panel);
    Panel3->setAutoFillBackground(true);

    // Made first, so that the buttons lie on top of the banner.
    Image1 = new PictureBox(Panel3);

    SpeedButton1 = new FlatSpeedButton(Panel3);
    SpeedButton1->setGeometry(6, 9, 80, 22);
    SpeedButton1->setText(QStringLiteral("Stampa"));
    SpeedButton1->setToolTip(QStringLiteral("Stampa la gabola"));
    SpeedButton1->setGlyph(assetImage("print.bmp"), 2);
    // Printing and copying need a selected row; enablePrintAndCopyBySelection switches both
    // buttons together.
    SpeedButton1->setEnabled(false);

    ClipCopy = new FlatSpeedButton(Panel3);
    ClipCopy->setGeometry(86, 9, 80, 22);
    ClipCopy->setText(QStringLiteral("Copia"));
    ClipCopy->setToolTip(QStringLiteral("Copia la gabola negli Appunti"));
    ClipCopy->setGlyph(assetImage("copy.bmp"), 2);
    ClipCopy->setEnabled(false);

    Aggiorna = new FlatSpeedButton(Panel3);
    Aggiorna->setGeometry(166, 9, 80, 22);
    Aggiorna->setText(QStringLiteral("Aggiorna"));
    Aggiorna->setGlyph(assetImage("update.bmp"), 2);
    // Stays hidden until the gesture on the exit button shows it.
    Aggiorna->hide();

    SpeedButton2 = new FlatSpeedButton(Panel3);
    SpeedButton2->setGeometry(696, 3, 78, 33);
    SpeedButton2->setToolTip(QStringLiteral("Esci dal programma"));
    SpeedButton2->setGlyph(assetImage("exit.bmp"), 1);

    ElencoCheats = new EntryListView(collection_->entries(), this);
    Ricerca = new SearchBar(ElencoCheats, Panel3);
    Ricerca->setGeometry(searchBarGeometry(SpeedButton2->x()));
    QPalette list = ElencoCheats->palette();
    list.setColor(QPalette::Base, Qt::black);
    list.setColor(QPalette::Window, Qt::black);
    list.setColor(QPalette::Text, QColor(128, 255, 0));
    ElencoCheats->setPalette(list);
    ElencoCheats->setFont(QFont(QStringLiteral("Arial"), 10));
    ElencoCheats->setColumnWidth(150);

    Splitter1 = new SplitterBar(ElencoCheats, this);

    // The background picture first, the entry pane over it.
    Image7 = new PictureBox(this);
    Image7->setStretch(true);
    Image7->setPicture(assetImage("background.bmp"));

    TestoCheat = new ZoomableTextEdit(this);
    TestoCheat->setReadOnly(true);
    TestoCheat->setFont(QFont(QStringLiteral("Arial"), 72, QFont::Bold));
    QPalette pane = TestoCheat->palette();
    pane.setColor(QPalette::Base, Qt::black);
    pane.setColor(QPalette::Text, Qt::cyan);
    // A text pane without the focus draws its selection in the inactive colours. This pane hands
    // its focus to the list, so the active colours are copied over to keep a selection equally
    // visible.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pane.setColor(QPalette::Inactive, role, pane.color(QPalette::Active, role));
    TestoCheat->setPalette(pane);
    TestoCheat->setTextColor(Qt::cyan);
    TestoCheat->hide();
    highlights_ = std::make_unique<SearchHighlights>(TestoCheat);
    // F3 may lead to a paragraph not yet in the pane.
    highlights_->setFiller([this](int paragraph) {
        // There is no fill before the first entry is shown, nor after Image1Click has dropped it.
        if (fill_)
            fill_->fillThrough(paragraph);
    });

    Image2 = new PictureBox(this);
    Image2->setGeometry(544, 96, 198, 36);
    Image2->setPicture(assetImage("banner.bmp"));
    // Never shown itself: its picture is the tile that FormPaint repeats over the banner.
    Image2->hide();

    // The banner fills the strip inside its bevel.
    frame_ = new FrameLayout(this, Panel3, kPanelHeight, ElencoCheats, Splitter1, kDesignedListWidth,
                             [this] { Image1->setGeometry(Panel3->contentsRect()); });
    frame_->setContent({Image7, TestoCheat});

    // While the pane is visible, Tab from the strip lands on it and its FocusIn hook passes the
    // focus on to the list. While it is hidden Qt skips it.
    setTabOrder(Panel3, TestoCheat);
    setTabOrder(TestoCheat, ElencoCheats);
    // The search after the list: Tab from the strip reaches the list as before.
    setTabOrder(ElencoCheats, Ricerca->field());
    setTabOrder(Ricerca->field(), Ricerca->inText());
    Panel3->setFocus();
}

void TCheatsForm::connectHandlers()
{
    // The press is used, not the click, because the handler needs the mouse button and the
    // modifier keys.
    connect(SpeedButton2, &FlatSpeedButton::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                guarded([&] { SpeedButton2MouseDown(button, modifiers); });
            });
    connect(Splitter1, &SplitterBar::dragFinished, this, [this] { guarded([this] { Splitter1Moved(); }); });

    connect(ElencoCheats, &EntryListView::listClicked, this, [this] { guarded([this] { ElencoCheatsClick(); }); });
    connect(ElencoCheats, &EntryListView::itemStateChanged, this,
            [this](int row) { guarded([this, row] { ElencoCheatsChange(row); }); });
    // A build leaves nothing selected without a change of any item's state.
    connect(ElencoCheats, &EntryListView::itemsReset, this, [this] { guarded([this] { ElencoCheatsExit(); }); });
    EventHook::install(ElencoCheats, QEvent::FocusOut, [this](QEvent*) { guarded([this] { ElencoCheatsExit(); }); });
    EventHook::install(TestoCheat, QEvent::FocusIn, [this](QEvent*) { guarded([this] { TestoCheatEnter(); }); });
    EventHook::install(Image1, QEvent::MouseButtonRelease, [this](QEvent* event) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // As with a button, a press that is dragged off the picture before release does nothing.
        if (mouse->button() == Qt::LeftButton && Image1->rect().contains(mouse->position().toPoint()))
            guarded([this] { Image1Click(); });
    });
    connect(SpeedButton1, &FlatSpeedButton::clicked, this, [this] { guarded([this] { PrintClick(); }); });
    connect(ClipCopy, &FlatSpeedButton::clicked, this, [this] { guarded([this] { ClipCopyClick(); }); });
    connect(Aggiorna, &QToolButton::clicked, this, [this] { guarded([this] { AggiornaClick(); }); });

    // The search.
    connect(Ricerca, &SearchBar::queryChanged, this, [this] { guarded([this] { RicercaChange(); }); });
    // Rows hidden by the query may take the selection with them.
    connect(ElencoCheats->filter(), &EntryFilterModel::shownRowsChanged, this,
            [this] { guarded([this] { enablePrintAndCopyBySelection(); }); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Ricerca->focusField(false); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), [this] { Ricerca->focusField(true); });
    addShortcut(QKeySequence(Qt::Key_F3), [this] { TrovaSuccessivo(); });
    addShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { TrovaPrecedente(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { StampaKey(); });
    addShortcut(QKeySequence::ZoomIn, [this] { TestoCheat->zoomViewIn(); });
    // ZoomIn is normally Ctrl and plus, which needs Shift on many keyboards; this takes the same
    // key without it.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { TestoCheat->zoomViewIn(); });
    addShortcut(QKeySequence::ZoomOut, [this] { TestoCheat->zoomViewOut(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { TestoCheat->resetZoom(); });
}

// The shortcut is a child of the window and goes with it. Its default context makes it work
// wherever the focus is inside the window.
void TCheatsForm::addShortcut(const QKeySequence& keys, std::function<void()> handler)
{
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [handler = std::move(handler)] { guarded(handler); });
}

void TCheatsForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame is laid out first, since FormResize places the exit button by the strip's new
    // width.
    frame_->layOut();
    guarded([this] { FormResize(); });
}

void TCheatsForm::closeEvent(QCloseEvent* event)
{
    // Kept before the base class handles the event, while the window still has its final place and
    // size. Without settings nothing is kept.
    if (settings_)
        keepMainWindow(*this, *settings_);
    QWidget::closeEvent(event);
}

// Restores the window at once and keeps the pointer for closeEvent and AggiornaClick. The settings
// are not deleted here, so they must outlive those uses, or be replaced by null.
void TCheatsForm::rememberIn(QSettings* settings)
{
    settings_ = settings;
    if (settings_)
        restoreMainWindow(*this, *settings_);
}

void TCheatsForm::paintEvent(QPaintEvent*)
{
    guarded([this] { FormPaint(); });
}

void TCheatsForm::FormCreate()
{
    ElencoCheats->fitColumnToWidth();
    QFont font = ElencoCheats->font();
    // A point size has to be above 0, and a list lower than 20 pixels would give 0. The size is
    // set once here and does not follow later resizing.
    font.setPointSize(std::max(1, listFontPointSize(ElencoCheats->height())));
    ElencoCheats->setFont(font);
}

void TCheatsForm::FormResize()
{
    placeExitButton();
}

void TCheatsForm::Splitter1Moved()
{
    ElencoCheats->fitColumnToWidth();
}

void TCheatsForm::FormPaint()
{
    // The tiles are drawn into Image1's canvas, not onto this window; Image1 then has to repaint
    // itself to show them.
    QImage& surface = Image1->canvas();
    const QImage& tile = Image2->picture();
    paintBannerTiles(surface, tile, Panel3->width());
    // The same tiles on the same surface leave the banner as it was; only a
    // new surface, tile or width needs the banner drawn again on screen.
    const BannerState now{surface.size(), tile.cacheKey(), Panel3->width()};
    if (now != banner_) {
        banner_ = now;
        Image1->update();
    }
}

// Any press other than the full gesture closes the window, including a middle press with only
// Shift held.
void TCheatsForm::SpeedButton2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (exitGestureRevealsUpdate(button, modifiers))
        Aggiorna->show();
    else
        close();
}

void TCheatsForm::placeExitButton()
{
    SpeedButton2->move(exitButtonLeft(Panel3->width(), SpeedButton2->width()), SpeedButton2->y());
    // Comes after the move, because the bar's width depends on the exit button's new left edge.
    Ricerca->setGeometry(searchBarGeometry(SpeedButton2->x()));
}

void TCheatsForm::InitCheats()
{
    // Reading fails before anything is touched: list and caption stay.
    BuildProgress progress(splash_);
    collection_->load(&progress);
    // Entries are compared by address, and a new one may lie where an old one was; it would then
    // pass for already shown and be skipped.
    shownThisTurn_ = nullptr; // the entries are new
    setWindowTitle(countCaption(collection_->count()));
    placeExitButton();
}

// Brings the buttons and the pane in line with the selection. With no row selected only the
// buttons change, and the pane keeps the entry it had.
void TCheatsForm::ElencoCheatsClick()
{
    enablePrintAndCopyBySelection();
    const int row = ElencoCheats->selectedRow();
    if (row < 0)
        return;
    // Shown before the freeze, so that the pane covers the picture at once.
    if (TestoCheat->isHidden())
        TestoCheat->show();
    // One choice runs this several times in a row (the selection and the
    // current item both change, then the click): every run would leave the
    // same, so the entry goes into the pane once in a turn of the event loop.
    const zindra::CheatEntry* entry = &ElencoCheats->entries()->entry(row);
    if (entry == shownThisTurn_)
        return;
    showEntry(entry->Lines);
    shownTitle_ = entry->Title;
    // Set only after showEntry has succeeded, so that if filling throws, the next run in the same
    // turn tries again.
    shownThisTurn_ = entry;
    // A zero timer fires once control is back in the event loop. From then on, choosing the same
    // entry again refills the pane.
    QTimer::singleShot(0, this, [this] { shownThisTurn_ = nullptr; });
}

void TCheatsForm::showEntry(const zindra::LineList& lines)
{
    // A screen's worth at once, the rest a part each turn of the event loop.
    fill_ = std::make_unique<EntryFill>(TestoCheat, lines, EntryStyle::viewer(), EntryFill::Start::FirstPart);
    // Connected before the background fill starts, so that highlights_ hears of each part added in
    // later turns.
    connect(fill_.get(), &EntryFill::grew, this, [this] { highlights_->entryGrew(); });
    highlights_->entryShown(lines);
    fill_->fillInBackground();
}

// Whatever reads the pane's document as a whole must call this first, or it would get only the
// paragraphs added so far.
void TCheatsForm::fillWholeEntry()
{
    if (fill_)
        fill_->finish();
}

void TCheatsForm::ElencoCheatsChange(int row)
{
    // A tip still on screen would show the caption of the earlier item.
    QToolTip::hideText();
    // The item that changed, which may be the one that lost the selection.
    if (row >= 0 && row < ElencoCheats->entries()->rowCount())
        ElencoCheats->setToolTip(ElencoCheats->entries()->index(row).data().toString()); // its caption
    ElencoCheatsClick();
}

// Runs when the list loses the focus and after a rebuild. Losing the focus alone does not disable
// the buttons: they stay on as long as a row is selected.
void TCheatsForm::ElencoCheatsExit()
{
    enablePrintAndCopyBySelection();
}

void TCheatsForm::enablePrintAndCopyBySelection()
{
    const bool selected = ElencoCheats->selectedRow() >= 0;
    SpeedButton1->setEnabled(selected);
    ClipCopy->setEnabled(selected);
}

// The pane does not hold the focus, so the keyboard goes on working in the list after a click on
// the text.
void TCheatsForm::TestoCheatEnter()
{
    ElencoCheats->setFocus();
}

// A click on the banner puts the entry away and uncovers the background picture.
void TCheatsForm::Image1Click()
{
    if (TestoCheat->isHidden())
        return;
    TestoCheat->hide();
    shownTitle_.reset();
    shownThisTurn_ = nullptr;
    // Ends the fill before the marks are cleared, so that no later part of the old entry reaches
    // highlights_.
    fill_.reset();
    highlights_->clearEntry();
    // Comes last: if it reports a change of state, ElencoCheatsClick finds no row and returns
    // before it could show the pane again.
    ElencoCheats->selectRow(-1);
}

void TCheatsForm::PrintClick()
{
    // The entry is completed before the printer is chosen, so this work is done even when the
    // choice returns null and nothing is printed.
    fillWholeEntry();
    if (QPrinter* printer = PrintDialog1->choose(this))
        printDocument(WholeText(*TestoCheat->document(), WholeText::Use::Printing).document(), *printer,
                      QStringLiteral("Zindralia"));
}

void TCheatsForm::ClipCopyClick()
{
    fillWholeEntry();
    // The WholeText is a temporary that lives until the end of this statement, so its document is
    // valid only during the copy.
    copyWholeText(TestoCheat, WholeText(*TestoCheat->document(), WholeText::Use::Copying).document());
}

void TCheatsForm::RicercaChange()
{
    // The query is read from the list's filter, so the pane marks the same query that decides
    // which rows are shown.
    highlights_->setQuery(ElencoCheats->filter()->query());
}

void TCheatsForm::TrovaSuccessivo()
{
    highlights_->next();
}

void TCheatsForm::TrovaPrecedente()
{
    highlights_->previous();
}

void TCheatsForm::StampaKey()
{
    // The key follows the button's state, so with no row selected it does nothing.
    if (SpeedButton1->isEnabled())
        PrintClick();
}

void TCheatsForm::AggiornaClick()
{
    // A fresh window each time, reading the file as it is now; released on
    // the way out, whatever happens.
    const auto CheatUpdate = std::make_unique<TCheatUpdate>(collection_->place(), splash_, this);
    if (settings_)
        restoreUpdateWindow(*CheatUpdate, *settings_);
    const int result = CheatUpdate->exec();
    // The window's settings are kept after Cancel as well as after Ok.
    if (settings_)
        keepUpdateWindow(*CheatUpdate, *settings_);
    if (result != kModalOk)
        return;
    // Only the rebuilt list is painted; a failed rebuild leaves the old one.
    WindowFreeze freeze(this);
    // The freeze was made after CheatUpdate and so ends before it: the main window is released
    // first, then the update window is deleted.
    InitCheats();
}
