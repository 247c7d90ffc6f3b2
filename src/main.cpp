// Start-up: the application, the main window and the splash window, the
// first build of the list of games, then the event loop. cheats.dat is read
// meanwhile, from the first moment, on a thread of its own.
#include <QColor>
#include <QPalette>
#include <exception>
#include <memory>

#include "collection/Collection.h"
#include "database/CheatFile.h"
#include "windows/SplashForm.h"
#include "windows/cheats.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/EntryListView.h"
#include "platform/ErrorReport.h"
#include "platform/PictureBox.h"

int main(int argc, char** argv)
{
    std::unique_ptr<PendingRead> readAhead;
    if (const QString folder = executableFolder(); !folder.isEmpty())
        readAhead = std::make_unique<PendingRead>(zindra::databasePath(folder));

    Application app(argc, argv);
    Application::setApplicationName(QString::fromUtf8(kApplicationTitle));
    Application::setWindowIcon(programIcon());

    std::unique_ptr<TCheatsForm> CheatsForm;
    std::unique_ptr<TSplash> Splash;
    try {
        CheatsForm = std::make_unique<TCheatsForm>(Application::applicationDirPath());
        CheatsForm->collection()->readAhead(std::move(readAhead));
        Splash = std::make_unique<TSplash>(CheatsForm->Image7);
        CheatsForm->setSplash(Splash.get());
        CheatsForm->InitCheats();
        setHintColor(CheatsForm->ElencoCheats->palette().color(QPalette::Text));
    } catch (...) {
        return reportLastChanceFailure(std::current_exception());
    }

    CheatsForm->showMaximized();
    return Application::exec();
}
