#pragma once
// The update window: its own list of games built from cheats.dat, the upper
// pane where one entry is shown and edited, the lower pane that holds a new
// cheats file, and the tool bar that opens a file, edits, and ends the window
// either writing the whole list back (Ok) or writing nothing (Cancel).
#include <QDialog>
#include <QString>
#include <initializer_list>
#include <string_view>

#include "database/LineList.h"

class Collection;
class CollectionPlace;
class EntryListView;
class FileDrops;
class FlatSpeedButton;
class FrameLayout;
class LargeTextEdit;
class QFileDialog;
class QFrame;
class QLabel;
class QSplitter;
class QSplitterHandle;
class QTextDocument;
class QTextEdit;
class SearchBar;
class SplitterBar;
class TSplash;

// The window's modal results, as the main window reads them.
inline constexpr int kModalOk = QDialog::Accepted; // 1
inline constexpr int kModalCancel = 2;

// InfoPanel's width: the window's outer width less the buttons beside it and
// 16 pixels; never below 0, however narrow the window.
int infoPanelWidth(int windowWidth, std::initializer_list<int> buttonWidths);

// Whether a key press in the upper pane commits the edit: Enter (either key)
// with exactly Ctrl held, neither Shift nor Alt nor Meta.
bool isCommitKey(int key, Qt::KeyboardModifiers modifiers);

// "Aggiornamento Gabole (<full path>)", and for files opened together
// " e un altro file" or " e altri <more> file" after the first one's path.
QString newFileCaption(const QString& path, std::size_t more = 0);

class TCheatUpdate : public QDialog {
    Q_OBJECT
public:
    // place: where the collection is read and saved. splash: the window
    // that shows the build's progress (none in some tests). The list is built
    // here. Throws CollectionBusyError, and makes no window, while another
    // update window (of this process or another) holds the collection.
    TCheatUpdate(const CollectionPlace& place, TSplash* splash, QWidget* parent = nullptr);
    // dataDir: the folder of cheats.dat, read and saved there.
    TCheatUpdate(const QString& dataDir, TSplash* splash, QWidget* parent = nullptr);
    ~TCheatUpdate() override;

    // Builds the list from cheats.dat, check boxes off at the end. Fails,
    // leaving the list as it was, when the file cannot be read.
    void InitCheats();
    // Appends line to lines unless both the list's last line and line are
    // empty: the step by which the merge puts every line into an entry.
    static void AggiungiLinea(zindra::LineList& lines, std::string_view line);
    // The collection the list shows.
    Collection* collection() const { return collection_; }

    // Handlers.
    void FormCreate();
    void FormResize();
    void Splitter1Moved();
    void ElencoNuoviCheatsClick();
    void ElencoNuoviCheatsChange(int row);
    void SpeedButton1Click();
    // Files and folders (their .cht files) into the lower pane, one after
    // another, as "Apri" with several files chosen or a drop opens them.
    void ApriFile(const QStringList& paths);
    void UnisciClick();
    void SpeedButton4Click();
    // Returns whether the key was the commit key (and so is not typed).
    bool TestoGabolaAttualeKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SpeedButton3Click();
    void SpeedButton2Click();
    // Ctrl+F (inText false) and Ctrl+Shift+F (true): the search field shows
    // at the foot of the list, with the focus.
    void RicercaShow(bool inText);
    // Escape: the field empties and goes; every game shows again.
    void RicercaHide();

    // Components.
    QFrame* ToolBar1;
    FlatSpeedButton* SpeedButton1; // "Apri"
    FlatSpeedButton* Unisci;
    FlatSpeedButton* SpeedButton4; // "Modifica"
    QLabel* InfoPanel;
    FlatSpeedButton* SpeedButton2; // "Cancel"
    FlatSpeedButton* SpeedButton3; // "Ok"
    EntryListView* ElencoNuoviCheats;
    // The search field and its toggle, at the foot of the list while shown.
    SearchBar* Ricerca;
    SplitterBar* Splitter1;
    QSplitter* Panel1; // the two panes, one above the other
    QTextEdit* TestoGabolaAttuale;
    QSplitterHandle* Splitter2;
    LargeTextEdit* TestoNuovoFile; // holds a file of any size
    QFileDialog* OpenDialog1;
    // Files and folders dropped anywhere on the window.
    FileDrops* drops_;

public slots:
    // Closing through the frame ends with the Cancel result, as Cancel does.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createComponents();
    void connectHandlers();
    void layOutToolBar();
    void layOutSearchBar();
    void commitEdit();

    Collection* collection_; // made first: the list shows its entries
    FrameLayout* frame_ = nullptr;
    TSplash* splash_;
};
