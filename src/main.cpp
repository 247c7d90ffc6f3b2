// Start-up. The windows arrive with the viewer; for now this only proves the build.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
