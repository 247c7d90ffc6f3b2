// Start-up: the application, the main window and the splash window, the
// first build of the list of games, then the event loop.
#include <QColor>
#include <QPalette>
#include <exception>
#include <memory>

#include "windows/SplashForm.h"
#include "windows/cheats.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/EntryListView.h"
#include "platform/ErrorReport.h"
#include "platform/PictureBox.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QString::fromUtf8(kApplicationTitle));
    Application::setWindowIcon(programIcon());

    std::unique_ptr<TCheatsForm> CheatsForm;
    std::unique_ptr<TSplash> Splash;
    try {
        CheatsForm = std::make_unique<TCheatsForm>(Application::applicationDirPath());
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
