/*
 * Feeds what is typed to the list's filter and shows the filter's count inside the field. Text
 * changes and the checkbox go to filter_, whose signals come back to refresh the count or to
 * finish a selection put off while a search ran. The event filter takes Enter, Down and Escape
 * from the field through fieldKey, and toList moves the focus to the list.
 */
#include "platform/SearchBar.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"

namespace {

constexpr int kCountMargin = 4;

} // namespace

// The filter is taken from the list, so list must not be null. The count label is a child of the
// field and is placed in the field's coordinates.
SearchBar::SearchBar(EntryListView* list, QWidget* parent)
    : QWidget(parent)
    , list_(list)
    , filter_(list->filter())
    , layout_(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , field_(new QLineEdit(this))
    , inText_(new QCheckBox(QStringLiteral("Anche nel testo"), this))
    , count_(new QLabel(field_))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    layout_->addWidget(field_, 1);
    layout_->addWidget(inText_);

    field_->setPlaceholderText(QStringLiteral("Cerca…"));
    field_->setMaxLength(kLongestQuery);
    field_->setClearButtonEnabled(false);
    field_->installEventFilter(this);
    // A click on the toggle leaves the focus in the field; Tab reaches it.
    inText_->setFocusPolicy(Qt::TabFocus);

    // Clicks on the count reach the field beneath it.
    count_->setAttribute(Qt::WA_TransparentForMouseEvents);
    count_->setForegroundRole(QPalette::PlaceholderText);
    count_->hide();

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The filter has the new query before the count is read and queryChanged goes out;
        // clearing a filled field comes this way too.
        filter_->setQuery(text);
        showCount();
        emit queryChanged();
    });
    connect(inText_, &QCheckBox::toggled, this, [this](bool on) { filter_->setInText(on); });
    connect(filter_, &EntryFilterModel::shownRowsChanged, this, &SearchBar::showCount);
    connect(filter_, &EntryFilterModel::searchingChanged, this, [this](bool searching) {
        if (!searching && selectFirstWhenFound_) {
            selectFirstWhenFound_ = false;
            selectFirstWhenNoneIs();
        }
    });
}

void SearchBar::setStacked(bool stacked)
{
    layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void SearchBar::focusField(bool inText)
{
    inText_->setChecked(inText);
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void SearchBar::clear()
{
    // Dropped before the field is emptied, so that a search ending after the query changes does
    // not select a row.
    selectFirstWhenFound_ = false;
    field_->clear();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Returning true keeps the key from the field; other keys go on to it for editing.
            if (fieldKey(static_cast<QKeyEvent*>(event)->key()))
                return true;
            break;
        case QEvent::FocusIn:
            filter_->prepare(); // the titles folded while the first word is typed
            break;
        case QEvent::Resize:
            // The count sits at the field's right edge, so it must move when the width changes.
            showCount();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SearchBar::fieldKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        toList(true);
        return true;
    case Qt::Key_Down:
        toList(false);
        return true;
    case Qt::Key_Escape:
        // Emptied before escaped goes out, so its listeners find no query left.
        clear();
        toList(false);
        emit escaped();
        return true;
    default:
        return false;
    }
}

void SearchBar::toList(bool selectFirst)
{
    list_->setFocus(Qt::OtherFocusReason);
    // The focus goes to the selected game: in view.
    if (const int row = list_->selectedRow(); row >= 0)
        list_->scrollTo(list_->entries()->index(row));
    if (!selectFirst)
        return;
    // The rows shown may still be an earlier query's.
    if (filter_->isSearching())
        selectFirstWhenFound_ = true;
    else
        selectFirstWhenNoneIs();
}

void SearchBar::selectFirstWhenNoneIs()
{
    // An existing selection is kept, even one the filter hides; sourceRow(0) turns the first shown
    // row into its row among all entries.
    if (list_->selectedRow() < 0 && filter_->shownCount() > 0)
        list_->selectRow(filter_->sourceRow(0));
}

void SearchBar::showCount()
{
    const bool typed = !field_->text().isEmpty();
    count_->setVisible(typed);
    if (!typed) {
        field_->setTextMargins(0, 0, 0, 0);
        return;
    }
    count_->setText(filter_->countText());
    count_->adjustSize();
    count_->move(field_->width() - count_->width() - kCountMargin, (field_->height() - count_->height()) / 2);
    // A count 30 pixels wide reserves 30 + 2 * 4 = 38, so typed text does not run under it.
    field_->setTextMargins(0, 0, count_->width() + 2 * kCountMargin, 0);
}
