// Start-up: the command line, the application, the main window and the
// splash window, the first build of the list of games, the window as the
// reader left it, then the event loop. The collection is read meanwhile,
// from the first moment, on a thread of its own.
#include <QColor>
#include <QPalette>
#include <QSettings>
#include <exception>
#include <memory>
#include <optional>

#include "collection/Collection.h"
#include "collection/CollectionPlace.h"
#include "windows/SplashForm.h"
#include "windows/cheats.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/CommandLine.h"
#include "platform/EntryListView.h"
#include "platform/ErrorReport.h"
#include "platform/PictureBox.h"

namespace {

// The file named on the command line, or the collection of the program in
// programFolder.
CollectionPlace collectionPlace(const CommandLine& line, const QString& programFolder)
{
    if (!line.file.isEmpty())
        return CollectionPlace(line.file);
    return CollectionPlace::ofProgram(programFolder, userCollectionFolder());
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything of the display: --help answers with none.
    const CommandLine line = parseCommandLine(commandLineArguments(argc, argv));
    if (line.action != CommandLine::Action::Run)
        return answerCommandLine(line);

    std::optional<CollectionPlace> place;
    std::unique_ptr<PendingRead> readAhead;
    if (const QString folder = executableFolder(); !folder.isEmpty()) {
        place = collectionPlace(line, folder);
        readAhead = std::make_unique<PendingRead>(place->readPath());
    }

    Application app(argc, argv);
    Application::setApplicationName(QString::fromUtf8(kApplicationTitle));
    // The settings: zindra/Zindra.conf in the user's configuration folder.
    Application::setOrganizationName(QStringLiteral("zindra"));
    Application::setWindowIcon(programIcon());
    if (!place)
        place = collectionPlace(line, Application::applicationDirPath());
    QSettings settings;

    std::unique_ptr<TCheatsForm> CheatsForm;
    std::unique_ptr<TSplash> Splash;
    try {
        CheatsForm = std::make_unique<TCheatsForm>(*place);
        CheatsForm->collection()->readAhead(std::move(readAhead));
        Splash = std::make_unique<TSplash>(CheatsForm->Image7);
        CheatsForm->setSplash(Splash.get());
        CheatsForm->InitCheats();
        setHintColor(CheatsForm->ElencoCheats->palette().color(QPalette::Text));
        CheatsForm->rememberIn(&settings);
    } catch (...) {
        return reportLastChanceFailure(std::current_exception());
    }

    CheatsForm->showMaximized();
    return Application::exec();
}
