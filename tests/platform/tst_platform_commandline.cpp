// The command line as the program reads it: a collection to open, the usage
// or the version, or a misuse.
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include "platform/CommandLine.h"

// Runs the argument parser over a table of command lines and compares the action, the file and the
// problem it gives back. Each row holds what follows the program's name; parse() puts the name in
// front and makes the expected file absolute before comparing. In the table only Run rows name a
// file and only Misuse rows a problem. The usage and version texts are checked separately.
// Declaring the metatype lets an Action be a column of the table.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void textsAreTheProgramsOwn();
};

void TestCommandLine::parse_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file"); // relative to the current folder
    QTest::addColumn<QString>("problem");

    QTest::newRow("nothing") << QStringList() << Action::Run << "" << "";
    QTest::newRow("a file") << QStringList{"raccolta.dat"} << Action::Run << "raccolta.dat" << "";
    QTest::newRow("an absolute file") << QStringList{"/srv/gabole/cheats.dat"} << Action::Run
                                      << "/srv/gabole/cheats.dat" << "";
    // After "--" a leading dash no longer makes an option.
    QTest::newRow("a file that looks like an option") << QStringList{"--", "-strano.dat"} << Action::Run
                                                      << "-strano.dat" << "";
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << "" << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << "" << "";
    // Help wins over the file, which is dropped from the result.
    QTest::newRow("help with a file") << QStringList{"raccolta.dat", "--help"} << Action::Help << "" << "";
    // Help wins even though it comes second, so the order of the two does not decide.
    QTest::newRow("help before version") << QStringList{"--version", "--help"} << Action::Help << "" << "";
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << "" << "";
    QTest::newRow("-v") << QStringList{"-v"} << Action::Version << "" << "";
    QTest::newRow("unknown long option") << QStringList{"--colori"} << Action::Misuse << ""
                                         << "opzione sconosciuta: --colori";
    QTest::newRow("unknown short option") << QStringList{"-x", "raccolta.dat"} << Action::Misuse << ""
                                          << "opzione sconosciuta: -x";
    // A misuse wins over a valid option beside it.
    QTest::newRow("unknown beside help") << QStringList{"--help", "--colori"} << Action::Misuse << ""
                                         << "opzione sconosciuta: --colori";
    QTest::newRow("a value for help") << QStringList{"--help=tutto"} << Action::Misuse << ""
                                      << "un'opzione che non prende valori ne ha uno";
    QTest::newRow("two files") << QStringList{"a.dat", "b.dat"} << Action::Misuse << ""
                               << "una sola raccolta alla volta";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, file);
    QFETCH(QString, problem);
    // The parser is given the whole list as a program receives it, with its own name first.
    const CommandLine line = parseCommandLine(QStringList{"zindra"} + arguments);
    QCOMPARE(line.action, action);
    // In the folder /tmp, raccolta.dat becomes /tmp/raccolta.dat, while a path already absolute
    // stays as it is. The empty case is kept apart because absoluteFilePath() would make the
    // folder itself of it.
    QCOMPARE(line.file, file.isEmpty() ? QString() : QDir::current().absoluteFilePath(file));
    QCOMPARE(line.problem, problem);
}

void TestCommandLine::textsAreTheProgramsOwn()
{
    const QString usage = usageText();
    QVERIFY2(usage.startsWith(QStringLiteral("Uso: zindra [OPZIONE] [FILE]\n")), qPrintable(usage));
    for (const char* option : {"-h, --help", "-v, --version", "FILE", "~/.local/share/zindra/cheats.dat"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // Two or three numbers and a line break: "Zindra 2.1" passes, "Zindra 2" does not. A new
    // version number needs no change here.
    QVERIFY2(QRegularExpression(QStringLiteral("^Zindra [0-9]+\\.[0-9]+(\\.[0-9]+)?\n$")).match(versionText()).hasMatch(),
             qPrintable(versionText()));
}

QTEST_MAIN(TestCommandLine)
#include "tst_platform_commandline.moc"
