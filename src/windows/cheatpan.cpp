#include "windows/cheatpan.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <numeric>
#include <optional>

#include "windows/BuildProgress.h"
#include "windows/RenderEntry.h"
#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/CodePage.h"
#include "database/Errors.h"
#include "database/Merge.h"
#include "database/RecordScan.h"
#include "database/RtfDocument.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/ErrorReport.h"
#include "platform/FlatSpeedButton.h"
#include "platform/PaneText.h"
#include "platform/SplitterBar.h"
#include "platform/WindowFreeze.h"

namespace {

constexpr int kToolBarHeight = 28;
constexpr int kToolBarIndent = 3;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 23;
constexpr int kButtonTop = 2;
constexpr int kSplitterWidth = 3;
constexpr int kUpperPaneHeight = 257;
// The column's stored width, kept when the build at creation fails.
constexpr int kStoredColumnWidth = 200;

QImage asset(const char* name)
{
    return QImage(QStringLiteral(":/assets/images/") + QLatin1String(name));
}

FlatSpeedButton* toolButton(QWidget* parent, const QString& caption, const char* glyph)
{
    auto* button = new FlatSpeedButton(parent);
    button->resize(kButtonWidth, kButtonHeight);
    button->setText(caption);
    button->setGlyph(asset(glyph), 2);
    return button;
}

std::string fullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

// The list's entries in its order, for the merge to extend in place.
std::vector<zindra::CheatEntry*> entriesOf(EntryListModel& list)
{
    std::vector<zindra::CheatEntry*> entries;
    entries.reserve(std::size_t(list.rowCount()));
    for (int row = 0; row < list.rowCount(); ++row)
        entries.push_back(&list.entry(row));
    return entries;
}

// Puts a merge into the list: its new entries in their places, and check
// boxes ticked at exactly the entries it extended, or off when it met no
// record. Bulk steps only: a merge may bring tens of thousands of entries.
void applyMerge(EntryListModel& list, zindra::MergeOutcome& outcome)
{
    list.setCheckBoxes(false); // the marks of an earlier merge go
    if (!outcome.metRecord)
        return;
    list.setCheckBoxes(true); // every box unticked, the new entries' too
    // Ticked before the insert moves them: these are rows of the list as merged.
    list.checkRows(std::vector<int>(outcome.extendedExisting.begin(), outcome.extendedExisting.end()));
    const std::vector<int> addedRows = list.addEntries(std::move(outcome.added));
    std::vector<int> extendedAdded;
    extendedAdded.reserve(outcome.extendedAdded.size());
    for (std::size_t i : outcome.extendedAdded)
        extendedAdded.push_back(addedRows[i]);
    list.checkRows(extendedAdded);
}

} // namespace

int infoPanelWidth(int windowWidth, std::initializer_list<int> buttonWidths)
{
    return std::max(0, windowWidth - std::accumulate(buttonWidths.begin(), buttonWidths.end(), 0) - 16);
}

bool isCommitKey(int key, Qt::KeyboardModifiers modifiers)
{
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & held) == Qt::ControlModifier;
}

zindra::LineList commitLines(const QTextDocument& document)
{
    zindra::LineList lines = paneEntryLines(document);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (zindra::isDatabaseMarker(lines[i]))
            throw zindra::InvalidEntryError(
                "La riga " + std::to_string(i + 1) + " contiene \"-!-\": una volta salvata, inizierebbe un nuovo "
                "gioco. Correggi la riga e conferma di nuovo con Ctrl+Invio; la gabola non è stata cambiata.");
    }
    return lines;
}

QString newFileCaption(const QString& path)
{
    return QStringLiteral("Aggiornamento Gabole (%1)").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

TCheatUpdate::TCheatUpdate(const QString& dataDir, TSplash* splash, QWidget* parent)
    : QDialog(parent), dataDir_(dataDir), splash_(splash)
{
    setWindowTitle(QStringLiteral("Aggiornamento Cheats"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    createComponents();
    connectHandlers();

    // The designed place and size; the window opens maximised.
    move(101, 114);
    resize(879, 537);
    setWindowState(Qt::WindowMaximized);
    layOut();
    Panel1->setSizes({kUpperPaneHeight, std::max(0, Panel1->height() - kUpperPaneHeight - kSplitterWidth)});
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
    InfoPanel->resize(0, kButtonHeight);
    SpeedButton2 = toolButton(ToolBar1, QStringLiteral("Cancel"), "cancel.bmp");
    SpeedButton3 = toolButton(ToolBar1, QStringLiteral("Ok"), "ok.bmp");

    ElencoNuoviCheats = new EntryListView(this);
    ElencoNuoviCheats->setHoverSelection(false);
    ElencoNuoviCheats->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    ElencoNuoviCheats->setColumnWidth(kStoredColumnWidth);
    // On until the build switches them off; from then on only the merge uses them.
    ElencoNuoviCheats->entries()->setCheckBoxes(true);

    Splitter1 = new SplitterBar(ElencoNuoviCheats, this);

    Panel1 = new QSplitter(Qt::Vertical, this);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setHandleWidth(kSplitterWidth);
    Panel1->setChildrenCollapsible(false);

    TestoGabolaAttuale = new QTextEdit(Panel1);
    TestoGabolaAttuale->setReadOnly(true);
    TestoGabolaAttuale->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TestoGabolaAttuale->setLineWrapMode(QTextEdit::WidgetWidth);

    TestoNuovoFile = new QTextEdit(Panel1);
    TestoNuovoFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TestoNuovoFile->setLineWrapMode(QTextEdit::WidgetWidth);

    Panel1->addWidget(TestoGabolaAttuale);
    Panel1->addWidget(TestoNuovoFile);
    // The upper pane keeps its height; the lower one takes what the window gains.
    Panel1->setStretchFactor(0, 0);
    Panel1->setStretchFactor(1, 1);
    Splitter2 = Panel1->handle(1);

    OpenDialog1 = new QFileDialog(this, QStringLiteral("Nuovo File"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist is taken, and fails when it is read.
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setNameFilters({QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("Testo (*.txt)")});
    OpenDialog1->setDefaultSuffix(QStringLiteral("rtf"));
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
    connect(ElencoNuoviCheats, &EntryListView::itemStateChanged, this,
            [this](int row) { guarded([this, row] { ElencoNuoviCheatsChange(row); }); });
    connect(Splitter1, &SplitterBar::resizeRequested, this, [this](int width) {
        listWidth_ = width;
        layOut();
    });
    connect(Splitter1, &SplitterBar::dragFinished, this, [this] { guarded([this] { Splitter1Moved(); }); });
    TestoGabolaAttuale->installEventFilter(this);
}

void TCheatUpdate::layOut()
{
    // The tool bar across the top, then the list and the splitter from the
    // left, and the panes take the rest.
    const int w = width();
    const int below = std::max(0, height() - kToolBarHeight);
    ToolBar1->setGeometry(0, 0, w, kToolBarHeight);
    ElencoNuoviCheats->setGeometry(0, kToolBarHeight, listWidth_, below);
    Splitter1->setGeometry(listWidth_, kToolBarHeight, kSplitterWidth, below);
    const int panesLeft = listWidth_ + kSplitterWidth;
    Panel1->setGeometry(panesLeft, kToolBarHeight, std::max(0, w - panesLeft), below);
    layOutToolBar();
}

void TCheatUpdate::layOutToolBar()
{
    // Left to right from the indent, each control after the one before.
    int x = kToolBarIndent;
    for (QWidget* control : {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(Unisci),
                             static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(InfoPanel),
                             static_cast<QWidget*>(SpeedButton2), static_cast<QWidget*>(SpeedButton3)}) {
        control->setGeometry(x, kButtonTop, control->width(), kButtonHeight);
        x += control->width();
    }
}

void TCheatUpdate::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layOut();
    guarded([this] { FormResize(); });
}

void TCheatUpdate::keyPressEvent(QKeyEvent* event)
{
    // A dialog closes on Escape; this window closes only through its buttons
    // and its frame, so a stray Escape cannot throw away the maintainer's work.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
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

void TCheatUpdate::reject()
{
    done(kModalCancel);
}

void TCheatUpdate::InitCheats()
{
    // Reading fails before anything is touched: the list stays as it was.
    const zindra::TextLines TestoCompleto = zindra::readCheatFile(zindra::databasePath(dataDir_));
    {
        BuildProgress progress(splash_, static_cast<long long>(TestoCompleto.count()) - 1);
        EntryListModel& list = *ElencoNuoviCheats->entries();
        list.clear();
        progress.drawCompletely();
        // One sort for the whole list.
        list.setEntries(zindra::scanRecords(TestoCompleto, progress.reporter()));
    }
    ElencoNuoviCheats->entries()->setCheckBoxes(false);
}

void TCheatUpdate::AggiungiLinea(zindra::LineList& lines, std::string_view line)
{
    zindra::appendLine(lines, line);
}

void TCheatUpdate::FormCreate()
{
    // Until the build has read the file, saving must not replace it.
    databaseUnread_ = QFileInfo::exists(zindra::databasePath(dataDir_));
    InitCheats();
    databaseUnread_ = false;
    ElencoNuoviCheats->setColumnWidth(ElencoNuoviCheats->width() - 4);
}

void TCheatUpdate::FormResize()
{
    InfoPanel->resize(infoPanelWidth(frameGeometry().width(), {SpeedButton1->width(), Unisci->width(),
                                                               SpeedButton4->width(), SpeedButton2->width(),
                                                               SpeedButton3->width()}),
                      InfoPanel->height());
    layOutToolBar();
}

void TCheatUpdate::Splitter1Moved()
{
    ElencoNuoviCheats->setColumnWidth(ElencoNuoviCheats->width() - 4);
}

void TCheatUpdate::ElencoNuoviCheatsClick()
{
    const int row = ElencoNuoviCheats->selectedRow();
    if (row < 0)
        return;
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
    const QString path = OpenDialog1->selectedFiles().value(0);
    {
        WindowFreeze freeze(this);
        loadNewCheatsFile(path, *TestoNuovoFile->document());
    }
    setWindowTitle(newFileCaption(path));
}

void TCheatUpdate::UnisciClick()
{
    // The pane's paragraphs, however it wraps them; the raw text keeps
    // non-breaking spaces, which the plain text would turn into spaces.
    const std::string text = paneRawText(*TestoNuovoFile->document());
    const std::vector<std::string_view> lines = zindra::paneLines(text);
    EntryListModel& list = *ElencoNuoviCheats->entries();
    zindra::MergeOutcome outcome = zindra::mergeRecords(entriesOf(list), lines);

    WindowFreeze freeze(this);
    applyMerge(list, outcome);
    InfoPanel->setText(QString::fromStdString(zindra::mergeStatusText(outcome)));
    // The ticks changed the items' state: the selected entry as it now stands.
    if (outcome.metRecord)
        ElencoNuoviCheatsClick();
}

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
    if (row >= 0)
        ElencoNuoviCheats->selectRow(row);
}

bool TCheatUpdate::TestoGabolaAttualeKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!isCommitKey(key, modifiers))
        return false;
    guarded([this] { commitEdit(); });
    return true;
}

void TCheatUpdate::commitEdit()
{
    const int row = ElencoNuoviCheats->selectedRow();
    if (row >= 0) {
        // A refused text changes nothing: the pane stays writable with it.
        zindra::LineList lines = commitLines(*TestoGabolaAttuale->document());
        EntryListModel& list = *ElencoNuoviCheats->entries();
        std::string title(lines.front());
        list.entry(row).Lines = std::move(lines);
        // The item moves to its new place and stays selected.
        const int now = list.setTitle(row, std::move(title));
        ElencoNuoviCheats->scrollTo(list.index(now));
    }
    ElencoNuoviCheats->setFocus();
    TestoGabolaAttuale->setReadOnly(true);
}

void TCheatUpdate::SpeedButton3Click()
{
    const QString path = zindra::databasePath(dataDir_);
    if (databaseUnread_)
        throw zindra::Error("DatabaseUnreadError",
                            "Impossibile salvare: " + fullPath(path) + " non si è potuto leggere all'apertura di "
                            "questa finestra, e salvare lo sostituirebbe con un elenco vuoto o incompleto. Il file "
                            "non è stato toccato.");
    zindra::writeCheatFile(path, ElencoNuoviCheats->entries()->entriesInOrder());
    done(kModalOk);
}

void TCheatUpdate::SpeedButton2Click()
{
    done(kModalCancel);
}
