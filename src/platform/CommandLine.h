#pragma once
// The command line: `zindra [FILE]` runs on the program's collection or on
// FILE; --help and --version only tell the usage or the version. Read before
// anything of the display is made, so that those two answer on a terminal
// with no display at all. The texts are the program's own, in Italian like
// its windows; Qt's parser only parses.
#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action {
        Run,
        Help,
        Version,
        // An unknown option, or more than one FILE: the usage goes to standard
        // error and the program ends with status 2.
        Misuse,
    };
    Action action = Action::Run;
    // Run: the collection named on the command line, as an absolute path;
    // empty for the program's own.
    QString file;
    // Misuse: what was wrong, in a few words.
    QString problem;
};

// arguments: as the program got them, its own name first.
CommandLine parseCommandLine(const QStringList& arguments);
// The program's arguments, decoded as Qt decodes file names.
QStringList commandLineArguments(int argc, char** argv);

QString usageText();
// "Zindra <version>"
QString versionText();

// For every action but Run: prints what it asks for (the usage or the
// version on standard output; the problem and the usage on standard error)
// and returns the exit status: 0, or 2 for a misuse.
int answerCommandLine(const CommandLine& line);
