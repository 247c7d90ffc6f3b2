#include "windows/WindowSettings.h"

#include <QCheckBox>
#include <QList>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <string>

#include "collection/Collection.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/SearchBar.h"
#include "platform/SplitterBar.h"
#include "platform/ZoomableTextEdit.h"
#include "windows/cheatpan.h"
#include "windows/cheats.h"

namespace {

// The keys, under each window's name.
const QString kMainListWidth = QStringLiteral("CheatsForm/ListWidth");
const QString kMainZoom = QStringLiteral("CheatsForm/Zoom");
const QString kMainInText = QStringLiteral("CheatsForm/InText");
const QString kMainGame = QStringLiteral("CheatsForm/Game");
const QString kUpdateListWidth = QStringLiteral("CheatUpdate/ListWidth");
const QString kUpdatePaneSizes = QStringLiteral("CheatUpdate/PaneSizes");

// A title longer than any real one is not kept: the settings stay small.
constexpr qsizetype kLongestKeptTitle = 4096;

QRect screenOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

// One value as text: as a settings file gives it, or as set in memory (a
// number, a toggle). A list is none.
std::optional<QString> textOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::Bool:
        return value.toString();
    default:
        return std::nullopt;
    }
}

// A whole number, as written.
std::optional<int> numberSetting(const QVariant& value)
{
    const std::optional<QString> text = textOf(value);
    bool ok = false;
    const int number = text ? text->toInt(&ok) : 0;
    return ok ? std::optional<int>(number) : std::nullopt;
}

// "true" or "false".
std::optional<bool> toggleSetting(const QVariant& value)
{
    const std::optional<QString> text = textOf(value);
    if (text == QStringLiteral("true"))
        return true;
    if (text == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

// A game's title.
std::optional<QString> titleSetting(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A list's width that the splitter can give it on a screen this wide.
std::optional<int> listWidthSetting(const QVariant& value, const SplitterBar& splitter, int screenWidth)
{
    const std::optional<int> width = numberSetting(value);
    if (!width || !splitter.reaches(*width, screenWidth))
        return std::nullopt;
    return width;
}

// The update window's two pane heights, each at least 1, together no taller
// than the screen.
std::optional<QList<int>> paneSizesSetting(const QVariant& value, int screenHeight)
{
    if (value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    const QStringList texts = value.toStringList();
    if (texts.size() != 2)
        return std::nullopt;
    QList<int> sizes;
    long long total = 0;
    for (const QString& text : texts) {
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        if (!ok || size < 1)
            return std::nullopt;
        sizes << size;
        total += size;
    }
    if (total > screenHeight)
        return std::nullopt;
    return sizes;
}

} // namespace

void restoreMainWindow(TCheatsForm& form, const QSettings& settings)
{
    if (settings.status() != QSettings::NoError)
        return;
    const QRect screen = screenOf(form);
    // As a drag of the splitter: the column is fitted to it.
    if (const auto width = listWidthSetting(settings.value(kMainListWidth), *form.Splitter1, screen.width()))
        form.Splitter1->moveTo(*width);
    if (const auto zoom = numberSetting(settings.value(kMainZoom)))
        form.TestoCheat->setZoomPercent(*zoom);
    if (const auto inText = toggleSetting(settings.value(kMainInText)))
        form.Ricerca->inText()->setChecked(*inText);
    // Selected as the reader would choose it: it shows.
    if (const auto game = titleSetting(settings.value(kMainGame))) {
        const int row = form.ElencoCheats->entries()->findTitle(game->toStdString());
        if (row >= 0)
            form.ElencoCheats->selectRow(row);
    }
}

void keepMainWindow(const TCheatsForm& form, QSettings& settings)
{
    settings.setValue(kMainListWidth, form.ElencoCheats->width());
    settings.setValue(kMainZoom, form.TestoCheat->zoomPercent());
    settings.setValue(kMainInText, form.Ricerca->inText()->isChecked());
    const std::optional<std::string>& shown = form.shownTitle();
    if (shown && qsizetype(shown->size()) <= kLongestKeptTitle)
        settings.setValue(kMainGame, QString::fromStdString(*shown));
    else
        settings.remove(kMainGame);
}

void restoreUpdateWindow(TCheatUpdate& window, const QSettings& settings)
{
    if (settings.status() != QSettings::NoError)
        return;
    const QRect screen = screenOf(window);
    if (const auto width = listWidthSetting(settings.value(kUpdateListWidth), *window.Splitter1, screen.width()))
        window.Splitter1->moveTo(*width);
    if (const auto sizes = paneSizesSetting(settings.value(kUpdatePaneSizes), screen.height()))
        window.Panel1->setSizes(*sizes);
}

void keepUpdateWindow(const TCheatUpdate& window, QSettings& settings)
{
    settings.setValue(kUpdateListWidth, window.ElencoNuoviCheats->width());
    QStringList sizes;
    for (int size : window.Panel1->sizes())
        sizes << QString::number(size);
    settings.setValue(kUpdatePaneSizes, sizes);
}
