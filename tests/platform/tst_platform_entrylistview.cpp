// The list of games as the windows show it: one column, selection, hover
// selection, its own hint, clicks.
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "support/Entries.h"
#include "support/Mouse.h"

using zindra::CheatEntry;

namespace {

} // namespace

class TestEntryListView : public QObject {
    Q_OBJECT
private slots:
    void viewIsOneColumnWithHiddenHeader();
    void reportsStateChangesOfBothItems();
    void reportsAReplacementOfAllItems();
    void hoverSelectsTheItemUnderARestingPointer_data();
    void hoverSelectsTheItemUnderARestingPointer();
    void showsItsOwnHintOverItems();
    void reportsClicksAnywhere();
};

void TestEntryListView::viewIsOneColumnWithHiddenHeader()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b"}));
    QCOMPARE(view.model()->columnCount(), 1);
    QVERIFY(view.isHeaderHidden());
    QCOMPARE(view.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Giochi"));
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(view.model()->flags(view.model()->index(0, 0)) & Qt::ItemIsEditable));
    // The selection looks the same with or without the focus.
    QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::Highlight),
             view.palette().color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::HighlightedText),
             view.palette().color(QPalette::Active, QPalette::HighlightedText));
    view.setColumnWidth(157);
    QCOMPARE(view.columnWidth(), 157);
}

void TestEntryListView::reportsStateChangesOfBothItems()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b", "c"}));
    view.selectRow(0);
    QSignalSpy changed(&view, &EntryListView::itemStateChanged);

    view.selectRow(2);
    QSet<int> rows;
    for (const QList<QVariant>& args : changed)
        rows.insert(args[0].toInt());
    QCOMPARE(rows, (QSet<int>{0, 2}));
    QCOMPARE(view.selectedRow(), 2);

    changed.clear();
    view.entries()->setChecked(1, true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toInt(), 1);
}

void TestEntryListView::reportsAReplacementOfAllItems()
{
    EntryListView view;
    view.entries()->setEntries(entries({"a", "b"}));
    view.selectRow(1);
    QSignalSpy reset(&view, &EntryListView::itemsReset);
    view.entries()->setEntries(entries({"c", "d", "e"}));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(view.selectedRow(), -1);
}

void TestEntryListView::hoverSelectsTheItemUnderARestingPointer_data()
{
    QTest::addColumn<bool>("movesOn");
    QTest::addColumn<bool>("onAnItem");
    QTest::addColumn<int>("selected");
    QTest::newRow("rests on an item") << false << true << 1;
    QTest::newRow("moves on before the hover time") << true << true << 2;
    QTest::newRow("rests below the items") << false << false << -1;
}

void TestEntryListView::hoverSelectsTheItemUnderARestingPointer()
{
    QFETCH(bool, movesOn);
    QFETCH(bool, onAnItem);
    QFETCH(int, selected);

    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b", "c"}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy changed(&view, &EntryListView::itemStateChanged);
    const QRect second = view.visualRect(view.entries()->index(1));
    const QPoint start = onAnItem ? second.center() : QPoint(20, view.viewport()->height() - 5);
    sendMouseMove(view.viewport(), start);
    QCOMPARE(view.selectedRow(), -1); // passing over selects nothing
    if (movesOn) {
        QTest::qWait(kHoverTimeMs / 4);
        sendMouseMove(view.viewport(), view.visualRect(view.entries()->index(2)).center());
    }
    QTRY_COMPARE_WITH_TIMEOUT(view.selectedRow(), selected, kHoverTimeMs * 5);
    if (selected < 0) {
        QTest::qWait(kHoverTimeMs * 2);
        QCOMPARE(view.selectedRow(), -1);
    }
    // The item the pointer only passed over never changed state.
    if (movesOn) {
        for (const QList<QVariant>& args : changed)
            QVERIFY(args[0].toInt() != 1);
    }
}

void TestEntryListView::showsItsOwnHintOverItems()
{
    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b"}));
    view.setToolTip(QStringLiteral("Zelda"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QPoint onItem = view.visualRect(view.entries()->index(0)).center();
    QHelpEvent help(QEvent::ToolTip, onItem, view.viewport()->mapToGlobal(onItem));
    QCoreApplication::sendEvent(view.viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Zelda"));
    QToolTip::hideText();
}

void TestEntryListView::reportsClicksAnywhere()
{
    EntryListView view;
    view.resize(200, 300);
    view.entries()->setEntries(entries({"a", "b"}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &EntryListView::listClicked);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.entries()->index(1)).center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(view.selectedRow(), 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, view.viewport()->height() - 5));
    QCOMPARE(clicked.size(), 2);
}

QTEST_MAIN(TestEntryListView)
#include "tst_platform_entrylistview.moc"
