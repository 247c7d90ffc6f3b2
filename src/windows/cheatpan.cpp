/*
 * Runs the window in which new game entries are merged into a collection and existing ones edited.
 * The constructor takes the hold on the collection, builds and connects the controls, then loads
 * the list. Opened or dropped files go through ApriFile into the lower pane, and UnisciClick
 * merges that pane's text into the collection. Selecting a row renders its entry in the upper
 * pane, which SpeedButton4Click makes writable and commitEdit stores back under the same row. The
 * Ok button is the one path here that calls save(); Cancel, like closing the frame, ends the
 * dialog without it.
 */
#include "windows/cheatpan.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QSplitter>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <numeric>

#include "collection/Collection.h"
#include "collection/CollectionPlace.h"
#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "collection/NewFiles.h"
#include "database/Errors.h"
#include "database/Merge.h"
#include "platform/Assets.h"
#include "platform/EntryListView.h"
#include "platform/ErrorReport.h"
#include "platform/FileDrops.h"
#include "platform/FlatSpeedButton.h"
#include "platform/FrameLayout.h"
#include "platform/LargeTextEdit.h"
#include "platform/PaneText.h"
#include "platform/SearchBar.h"
#include "platform/SplitterBar.h"
#include "platform/WindowFreeze.h"
#include "windows/BuildProgress.h"
#include "windows/PaneLoadProgress.h"
#include "windows/RenderEntry.h"

namespace {

constexpr int kToolBarHeight = 28;
constexpr int kToolBarIndent = 3;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 23;
constexpr int kButtonTop = 2;
constexpr int kSplitterWidth = 3;
constexpr int kUpperPaneHeight = 257;
constexpr int kDesignedListWidth = 161;
// The column's stored width, kept when the build at creation fails.
constexpr int kStoredColumnWidth = 200;
// The search field over the toggle.
constexpr int kSearchBarHeight = 46;

FlatSpeedButton* toolButton(QWidget* parent, const QString& caption, const char* glyph)
{
    auto* button = new FlatSpeedButton(parent);
    button->resize(kButtonWidth, kButtonHeight);
    button->setText(caption);
    button->setGlyph(assetImage(glyph), 2);
    return button;
}

} // namespace

// What the buttons and a margin of 16 leave of the window's width, or 0 when they leave nothing. A
// window 879 wide with five buttons of 80 gives 879 - 400 - 16 = 463; from 416 down the result is
// 0.
int infoPanelWidth(int windowWidth, std::initializer_list<int> buttonWidths)
{
    return std::max(0, windowWidth - std::accumulate(buttonWidths.begin(), buttonWidths.end(), 0) - 16);
}

bool isCommitKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Masking with these four drops the keypad flag that Qt sets for the Enter of the number pad,
    // so Ctrl with either Enter commits. Ctrl+Shift+Enter keeps two bits and is refused.
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & held) == Qt::ControlModifier;
}

// `more` counts the files beyond the first, whose full path is the one shown: 0 names it alone, 1
// takes the Italian singular, 2 gives "e altri 2 file".
QString newFileCaption(const QString& path, std::size_t more)
{
    const QString first = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (more == 0)
        return QStringLiteral("Aggiornamento Gabole (%1)").arg(first);
    if (more == 1)
        return QStringLiteral("Aggiornamento Gabole (%1 e un altro file)").arg(first);
    return QStringLiteral("Aggiornamento Gabole (%1 e altri %2 file)").arg(first).arg(more);
}

TCheatUpdate::TCheatUpdate(const QString& dataDir, TSplash* splash, QWidget* parent)
    : TCheatUpdate(CollectionPlace::inFolder(dataDir), splash, parent)
{
}

TCheatUpdate::TCheatUpdate(const CollectionPlace& place, TSplash* splash, QWidget* parent)
    : QDialog(parent), collection_(new Collection(place, this)), splash_(splash)
{
    // One update window at a time on a collection, in any process: a second
    // one fails here, before it reads or shows anything.
    collection_->holdForUpdate();
    setWindowTitle(QStringLiteral("Aggiornamento Cheats"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // The controls must exist before connectHandlers() dereferences them, and frame_ before the
    // layout below.
    createComponents();
    connectHandlers();

    // The designed place and size; the window opens maximised.
    move(101, 114);
    resize(879, 537);
    setWindowState(Qt::WindowMaximized);
    // Laid out before the panes are sized, since the lower pane's share comes from Panel1's
    // height: with 509, the upper pane gets 257, the handle 3 and the lower pane 249.
    frame_->layOut();
    Panel1->setSizes({kUpperPaneHeight, std::max(0, Panel1->height() - kUpperPaneHeight - kSplitterWidth)});
    // When the load throws, the steps after it are skipped: the check boxes stay on and the column
    // keeps kStoredColumnWidth.
    guarded([this] { FormCreate(); });
}

TCheatUpdate::~TCheatUpdate() = default;

void TCheatUpdate::createComponents()
{
    ToolBar1 = new QFrame(this);
    SpeedButton1 = toolButton(ToolBar1, QStringLiteral("Apri"), "open.bmp");
    Unisci = toolButton(ToolBar1, QStringLiteral("Unisci"), "merge.bmp");
    SpeedButton4 = toolButton(ToolBar1, QStringLiteral("Modifica"), "edit.bmp");
    InfoPanel = new QLabel(ToolBar1);
    InfoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    InfoPanel->setLineWidth(1);
    InfoPanel->setAlignment(Qt::AlignCenter);
    // No width yet: FormResize() gives the panel what the buttons leave over.
    InfoPanel->resize(0, kButtonHeight);
    SpeedButton2 = toolButton(ToolBar1, QStringLiteral("Cancel"), "cancel.bmp");
    SpeedButton3 = toolButton(ToolBar1, QStringLiteral("Ok"), "ok.bmp");

    // The view works on the collection's own entries, and its row numbers are those of the whole
    // list, not positions among the rows a query shows. That is why a selected row can go straight
    // to entry() and commit().
    ElencoNuoviCheats = new EntryListView(collection_->entries(), this);
    ElencoNuoviCheats->setHoverSelection(false);
    ElencoNuoviCheats->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    ElencoNuoviCheats->setColumnWidth(kStoredColumnWidth);
    // On until the build switches them off; from then on only the merge uses them.
    ElencoNuoviCheats->entries()->setCheckBoxes(true);

    Ricerca = new SearchBar(ElencoNuoviCheats, this);
    Ricerca->setStacked(true);
    Ricerca->setAutoFillBackground(true);
    // While the field is hidden, layOutSearchBar() leaves the list its full height.
    Ricerca->hide();

    Splitter1 = new SplitterBar(ElencoNuoviCheats, this);

    Panel1 = new QSplitter(Qt::Vertical, this);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setHandleWidth(kSplitterWidth);
    Panel1->setChildrenCollapsible(false);

    TestoGabolaAttuale = new QTextEdit(Panel1);
    TestoGabolaAttuale->setReadOnly(true);
    TestoGabolaAttuale->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TestoGabolaAttuale->setLineWrapMode(QTextEdit::WidgetWidth);

    TestoNuovoFile = new LargeTextEdit(Panel1);

    // The order fixes the indexes used below: 0 is the upper pane, 1 the lower.
    Panel1->addWidget(TestoGabolaAttuale);
    Panel1->addWidget(TestoNuovoFile);
    // The upper pane keeps its height; the lower one takes what the window gains.
    Panel1->setStretchFactor(0, 0);
    Panel1->setStretchFactor(1, 1);
    // Handle 1 is the bar between the two panes; a splitter keeps its handle 0 hidden.
    Splitter2 = Panel1->handle(1);

    // Built after the controls it arranges. The callback places what the frame does not: the
    // buttons in the tool bar and the search field at the list's foot.
    frame_ = new FrameLayout(this, ToolBar1, kToolBarHeight, ElencoNuoviCheats, Splitter1, kDesignedListWidth,
                             [this] {
                                 layOutToolBar();
                                 layOutSearchBar();
                             });
    frame_->setContent({Panel1});

    OpenDialog1 = new QFileDialog(this, QStringLiteral("Nuovo File"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // One file or several; only files that are there can be chosen.
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setNameFilters({QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("Testo (*.txt)"),
                                 QStringLiteral("File di gabole (*.dat *.txt *.rtf *.cht)"),
                                 QStringLiteral("Tutti i file (*)")});
    OpenDialog1->setDefaultSuffix(QStringLiteral("rtf"));

    drops_ = new FileDrops(this);
}

void TCheatUpdate::connectHandlers()
{
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton1Click(); }); });
    connect(Unisci, &QToolButton::clicked, this, [this] { guarded([this] { UnisciClick(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton4Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton3Click(); }); });
    connect(ElencoNuoviCheats, &EntryListView::listClicked, this,
            [this] { guarded([this] { ElencoNuoviCheatsClick(); }); });
    // A changed item is handled as a click, so the upper pane shows the selected entry again,
    // whichever row changed.
    connect(ElencoNuoviCheats, &EntryListView::itemStateChanged, this,
            [this](int row) { guarded([this, row] { ElencoNuoviCheatsChange(row); }); });
    connect(Splitter1, &SplitterBar::dragFinished, this, [this] { guarded([this] { Splitter1Moved(); }); });
    connect(drops_, &FileDrops::dropped, this,
            [this](const QStringList& paths) { guarded([this, &paths] { ApriFile(paths); }); });
    // The filter sees a key before the pane does, so the commit key can be taken without putting a
    // line break into the text.
    TestoGabolaAttuale->installEventFilter(this);

    connect(Ricerca, &SearchBar::escaped, this, [this] { guarded([this] { RicercaHide(); }); });
    const auto shortcut = [this](QKeyCombination keys, bool inText) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this,
                [this, inText] { guarded([this, inText] { RicercaShow(inText); }); });
    };
    // Both open the same field; the flag handed to RicercaShow() tells a search in the text from a
    // plain one.
    shortcut(Qt::CTRL | Qt::Key_F, false);
    shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F, true);
}

void TCheatUpdate::layOutToolBar()
{
    // Left to right from the indent, each control after the one before.
    int x = kToolBarIndent;
    // Widths are kept, only positions change. With buttons of 80 and an InfoPanel of 463 the
    // controls start at 3, 83, 163, 243, 706 and 786, and the last ends at 866.
    for (QWidget* control : {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(Unisci),
                             static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(InfoPanel),
                             static_cast<QWidget*>(SpeedButton2), static_cast<QWidget*>(SpeedButton3)}) {
        control->setGeometry(x, kButtonTop, control->width(), kButtonHeight);
        x += control->width();
    }
}

// Cuts the field out of the geometry the list has on entry, so the frame must have given the list
// its full height first. A second call on the same geometry would shorten the list again.
void TCheatUpdate::layOutSearchBar()
{
    if (Ricerca->isHidden())
        return;
    // The list gives its foot to the field.
    const QRect list = ElencoNuoviCheats->geometry();
    // A list lower than the field gives up its whole height instead of getting a negative one.
    const int height = std::min(kSearchBarHeight, list.height());
    ElencoNuoviCheats->setGeometry(list.adjusted(0, 0, 0, -height));
    // QRect::bottom() is the last row inside, hence the + 1. A list from 28 with height 500 has
    // bottom 527: it keeps 28 to 481 and the field starts at 482.
    Ricerca->setGeometry(list.left(), list.bottom() + 1 - height, list.width(), height);
}

void TCheatUpdate::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    frame_->layOut();
    guarded([this] { FormResize(); });
}

void TCheatUpdate::keyPressEvent(QKeyEvent* event)
{
    // A dialog closes on Escape; this window closes only through its buttons
    // and its frame, so a stray Escape cannot throw away the maintainer's work.
    if (event->key() == Qt::Key_Escape) {
        // Accepted also when no search field is open, so the key goes no further.
        event->accept();
        if (Ricerca->isVisible())
            guarded([this] { RicercaHide(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TCheatUpdate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TestoGabolaAttuale && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (TestoGabolaAttualeKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog calls this when the window is closed by its frame, which therefore ends with the same
// result as the Cancel button.
void TCheatUpdate::reject()
{
    done(kModalCancel);
}

void TCheatUpdate::InitCheats()
{
    // Reading fails before anything is touched: the list stays as it was.
    BuildProgress progress(splash_);
    // A load that throws leaves by here, and the splash is not touched by `progress` on the way
    // out: it has no work of its own at destruction.
    collection_->load(&progress);
    ElencoNuoviCheats->entries()->setCheckBoxes(false);
}

// Handed to Collection::merge() as the function that adds a line to an entry.
void TCheatUpdate::AggiungiLinea(zindra::LineList& lines, std::string_view line)
{
    zindra::appendLine(lines, line);
}

void TCheatUpdate::FormCreate()
{
    InitCheats();
    ElencoNuoviCheats->fitColumnToWidth();
}

void TCheatUpdate::FormResize()
{
    // The panel's width depends on the window's, and the buttons to its right stand after it, so
    // the tool bar is laid out again once the panel has its new width.
    InfoPanel->resize(infoPanelWidth(frameGeometry().width(), {SpeedButton1->width(), Unisci->width(),
                                                               SpeedButton4->width(), SpeedButton2->width(),
                                                               SpeedButton3->width()}),
                      InfoPanel->height());
    layOutToolBar();
}

void TCheatUpdate::Splitter1Moved()
{
    ElencoNuoviCheats->fitColumnToWidth();
}

void TCheatUpdate::ElencoNuoviCheatsClick()
{
    const int row = ElencoNuoviCheats->selectedRow();
    if (row < 0)
        return;
    // Replaces the pane's whole text, an edit not yet committed included, but leaves its read-only
    // setting as it was.
    RenderEntry(TestoGabolaAttuale, ElencoNuoviCheats->entries()->entry(row).Lines, EntryStyle::updateWindow());
}

void TCheatUpdate::ElencoNuoviCheatsChange(int)
{
    // The list reports changes of an item's state only, not of its text.
    ElencoNuoviCheatsClick();
}

void TCheatUpdate::SpeedButton1Click()
{
    if (OpenDialog1->exec() != QDialog::Accepted)
        return;
    ApriFile(OpenDialog1->selectedFiles());
}

void TCheatUpdate::ApriFile(const QStringList& paths)
{
    // Listed (a folder may hold thousands), read and decoded on a worker
    // while the windows repaint; the pane takes it all at once.
    std::vector<NewFile> files;
    // The lambda runs on the worker and fills `files`, which this thread reads only after the call
    // has returned. An error thrown in it comes out of the call, so the pane and the title keep
    // what they had.
    zindra::LoadedPane loaded = loadWithProgress(
        [&files, paths] {
            files = newFilesFrom(paths);
            if (files.empty())
                throw zindra::Error("EmptyFolderError", "Nessun file di gabole .cht in "
                                                            + QFileInfo(paths.value(0)).absoluteFilePath().toStdString());
            return paneSources(files);
        },
        splash_);
    TestoNuovoFile->setContent(std::move(loaded));
    // There is at least one file here, since an empty list has thrown above; front() and size() -
    // 1 rely on it. Three files give `more` = 2.
    setWindowTitle(newFileCaption(files.front().path, files.size() - 1));
}

void TCheatUpdate::UnisciClick()
{
    // Held until the method returns, so the list, the status text and the upper pane change on
    // screen together.
    WindowFreeze freeze(this);
    // Takes the text as the lower pane holds it now, not the files it was loaded from.
    const zindra::MergeOutcome outcome = collection_->merge(TestoNuovoFile->paneText(), AggiungiLinea);
    InfoPanel->setText(QString::fromStdString(zindra::mergeStatusText(outcome)));
    // Entries it extended may match the query now; its new ones are in place.
    if (!ElencoNuoviCheats->filter()->query().isEmpty())
        ElencoNuoviCheats->filter()->followQuery();
    // The ticks changed the items' state: the selected entry as it now stands.
    if (outcome.metRecord)
        ElencoNuoviCheatsClick();
}

// Makes the upper pane writable. With no row selected it also looks for the entry whose title
// begins with the pane's first paragraph, so that a commit has a row to go to. That paragraph is
// read first, because selecting a row replaces the pane's text.
void TCheatUpdate::SpeedButton4Click()
{
    // The first paragraph, whatever the pane's width, as a commit takes it.
    const std::string first(paneParagraphs(*TestoGabolaAttuale->document()).front());
    TestoGabolaAttuale->setReadOnly(false);
    TestoGabolaAttuale->setFocus();
    if (ElencoNuoviCheats->selectedRow() >= 0)
        return;
    // Selecting shows the entry; the pane stays writable.
    const int row = ElencoNuoviCheats->entries()->findPrefix(QString::fromStdString(first));
    // Nothing found: the pane is writable, but a commit will have no row and store nothing.
    if (row < 0)
        return;
    // The whole list is searched: a game the query hides brings every game back.
    if (!ElencoNuoviCheats->isShown(row))
        Ricerca->clear();
    ElencoNuoviCheats->selectRow(row);
}

bool TCheatUpdate::TestoGabolaAttualeKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!isCommitKey(key, modifiers))
        return false;
    // The key counts as handled even when the commit is refused, so it does not reach the pane as
    // typing.
    guarded([this] { commitEdit(); });
    return true;
}

void TCheatUpdate::commitEdit()
{
    // With no row selected nothing is stored; the pane is only locked again and the focus goes to
    // the list.
    const int row = ElencoNuoviCheats->selectedRow();
    if (row >= 0) {
        // A refused text changes nothing: the pane stays writable with it.
        // The item moves to its new place and stays selected.
        const int now = collection_->commit(row, paneEntryLines(*TestoGabolaAttuale->document()));
        // commit() returns the row where the entry now stands, which an edited title can change,
        // so `row` is not used after it.
        ElencoNuoviCheats->scrollTo(ElencoNuoviCheats->entries()->index(now));
    }
    ElencoNuoviCheats->setFocus();
    TestoGabolaAttuale->setReadOnly(true);
}

void TCheatUpdate::SpeedButton3Click()
{
    // If saving throws, done() is not reached and the window stays open with the work in it.
    collection_->save();
    done(kModalOk);
}

void TCheatUpdate::SpeedButton2Click()
{
    done(kModalCancel);
}

void TCheatUpdate::RicercaShow(bool inText)
{
    if (Ricerca->isHidden()) {
        // Shown before the layout, which passes over a hidden field. When it is already open, only
        // the focus moves.
        Ricerca->show();
        frame_->layOut();
    }
    Ricerca->focusField(inText);
}

void TCheatUpdate::RicercaHide()
{
    // The query goes first, so the list is no longer filtered once the field is out of sight; the
    // layout after hiding it gives the list its foot back.
    Ricerca->clear();
    Ricerca->hide();
    frame_->layOut();
    ElencoNuoviCheats->setFocus();
    // Clearing the query and the new height can move the selected row out of view, so it is
    // scrolled to last.
    const int row = ElencoNuoviCheats->selectedRow();
    if (row >= 0)
        ElencoNuoviCheats->scrollTo(ElencoNuoviCheats->entries()->index(row));
}
