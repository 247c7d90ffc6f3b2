#pragma once
// The search field over a list of games, the same in both windows: the field
// ("Cerca…") with the count of the games shown inside it while a query is
// typed ("12 di 100000"), and beside it the toggle "Anche nel testo". The
// list shows only the games that match, at every keystroke.
//
// Keys in the field: Enter or Down give the list the focus, and Enter also
// selects the first game shown when none is selected; Escape empties the
// field, every game shown again with the selected one still selected and in
// view, and gives the list the focus.
#include <QWidget>

class EntryFilterModel;
class EntryListView;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;

// Longer than anything typed or pasted by a reader; QLineEdit's own limit
// (32,767 characters) would cut a long pasted query silently.
inline constexpr int kLongestQuery = 1'000'000;

class SearchBar : public QWidget {
    Q_OBJECT
public:
    SearchBar(EntryListView* list, QWidget* parent);

    QLineEdit* field() const { return field_; }
    // "Anche nel testo": a game matches by its lines too.
    QCheckBox* inText() const { return inText_; }
    // The count of the games shown, inside the field.
    QLabel* count() const { return count_; }

    // The toggle under the field instead of beside it, for a narrow place.
    void setStacked(bool stacked);
    // Ctrl+F (inText false) and Ctrl+Shift+F (true): the toggle set, the
    // field focused with its text selected, for typing over it.
    void focusField(bool inText);
    // Empties the field: every game shown again.
    void clear();

signals:
    // The text of the field changed: the words to look for.
    void queryChanged();
    // Escape in the field emptied it and gave the list the focus.
    void escaped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fieldKey(int key);
    void toList(bool selectFirst);
    void selectFirstWhenNoneIs();
    void showCount();

    EntryListView* list_;
    EntryFilterModel* filter_;
    QBoxLayout* layout_;
    QLineEdit* field_;
    QCheckBox* inText_;
    QLabel* count_;
    // Enter was pressed while a search in the text ran: its first game is
    // selected once its result is shown.
    bool selectFirstWhenFound_ = false;
};
