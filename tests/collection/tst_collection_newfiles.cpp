// Which files "Apri" and a drop put into the lower pane, in which order, and
// the titles their .cht records take.
#include <QtTest>

#include "collection/NewFiles.h"

namespace {

bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// "relative path | title" for each file, relative to root.
QStringList described(const std::vector<NewFile>& files, const QString& root)
{
    QStringList out;
    for (const NewFile& file : files) {
        const QString path = QFileInfo(file.path).isAbsolute() ? QDir(root).relativeFilePath(file.path)
                                                               : "not absolute: " + file.path;
        out << path + " | " + file.chtTitle.value_or("(cheats file)");
    }
    return out;
}

} // namespace

class TestNewFiles : public QObject {
    Q_OBJECT
private slots:
    void folderOpensItsChtFilesAtAnyDepthInPathOrder();
    void filesAsGivenInPathOrder();
};

// A folder from a drop: its .cht files only, however deep, each titled with
// the folder that holds it; beside files dropped with it, in one order by
// full path, compared code point by code point.
void TestNewFiles::folderOpensItsChtFilesAtAnyDepthInPathOrder()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* name : {"Systems/Nintendo - SNES/Super Mario World (USA).cht",
                             "Systems/Nintendo - SNES/F-Zero (USA).CHT", "Systems/Nintendo - SNES/readme.txt",
                             "Systems/Nintendo - SNES/.hidden.cht", "Systems/Sega/Genesis/Sonic.cht",
                             "Systems/Sega/Genesis/Sonic.cht.bak", "Systems/Sega/Ālpha.cht",
                             "Systems/Sega/\U0001F3AE.cht", "Systems/Sega/\uFF21.cht", "Systems/a.cht",
                             "loose.txt", "loose.cht"})
        QVERIFY(touch(root + "/" + QString::fromUtf8(name)));
    QVERIFY(QFile::link(root + "/Systems", root + "/Systems/Sega/loop")); // not followed

    const std::vector<NewFile> files =
        newFilesFrom({root + "/loose.txt", root + "/Systems", root + "/loose.cht"});
    QCOMPARE(described(files, root),
             (QStringList{"Systems/Nintendo - SNES/.hidden.cht | .hidden [Nintendo - SNES]",
                          "Systems/Nintendo - SNES/F-Zero (USA).CHT | F-Zero (USA) [Nintendo - SNES]",
                          "Systems/Nintendo - SNES/Super Mario World (USA).cht | Super Mario World (USA) [Nintendo - SNES]",
                          "Systems/Sega/Genesis/Sonic.cht | Sonic [Genesis]",
                          QString::fromUtf8("Systems/Sega/Ālpha.cht | Ālpha [Sega]"),
                          QString::fromUtf8("Systems/Sega/\uFF21.cht | \uFF21 [Sega]"),
                          QString::fromUtf8("Systems/Sega/\U0001F3AE.cht | \U0001F3AE [Sega]"),
                          "Systems/a.cht | a [Systems]",
                          "loose.cht | loose",
                          "loose.txt | (cheats file)"}));
}

// Files chosen in the dialog: each as it is, a .cht file titled by its name
// alone, a file that is not there kept for the reading to report.
void TestNewFiles::filesAsGivenInPathOrder()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* name : {"b/nuovi.rtf", "a/Zelda.cht", "B.txt"})
        QVERIFY(touch(root + "/" + name));
    const std::vector<NewFile> files =
        newFilesFrom({root + "/b/nuovi.rtf", root + "/a/Zelda.cht", root + "/mancante.txt", root + "/B.txt"});
    QCOMPARE(described(files, root),
             (QStringList{"B.txt | (cheats file)", "a/Zelda.cht | Zelda", "b/nuovi.rtf | (cheats file)",
                          "mancante.txt | (cheats file)"}));
}

QTEST_GUILESS_MAIN(TestNewFiles)
#include "tst_collection_newfiles.moc"
