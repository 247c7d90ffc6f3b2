/*
 * Sorts the program's arguments into one action with its file or its problem, and prints the
 * answer for the actions that need no window. Arguments are decoded first, then parsed, and the
 * result is handed to the printing step when its action is not Run. Parsing itself prints nothing
 * and ends nothing, so the caller decides what follows. No state is kept between the steps except
 * the CommandLine value.
 */
#include "platform/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// The parser reports names without dashes: "x" becomes "-x", "foo" becomes "--foo".
QString optionAsTyped(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

void print(std::FILE* stream, const QString& text)
{
    // Encoded for the terminal's locale, and written by byte count, since the accented letters may
    // take more than one byte each.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);

    CommandLine line;
    // parse() only reports a failure, where process() would print Qt's own text and exit. A misuse
    // wins over the rest: "-x --help" is a Misuse.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Misuse;
        const QStringList unknown = parser.unknownOptionNames();
        // The only other failure of options that take no value: one was given.
        line.problem = unknown.isEmpty() ? QStringLiteral("un'opzione che non prende valori ne ha uno")
                                         : QStringLiteral("opzione sconosciuta: ") + optionAsTyped(unknown.first());
        return line;
    }
    // Tested before the files are counted, so "--help a b" still shows the help; with both -h and
    // -v, help wins.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        line.action = CommandLine::Action::Misuse;
        line.problem = QStringLiteral("una sola raccolta alla volta");
        return line;
    }
    // Resolved against the directory of the start: "a.dat" in /tmp gives /tmp/a.dat, and a later
    // change of directory does not matter.
    if (!files.isEmpty())
        line.file = QDir::current().absoluteFilePath(files.first());
    return line;
}

// argv[0] is kept, because the parser skips the first element as the program's name.
QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

QString usageText()
{
    return QStringLiteral(
        "Uso: zindra [OPZIONE] [FILE]\n"
        "Visualizzatore di gabole per videogiochi.\n"
        "\n"
        "Senza FILE apre la raccolta cheats.dat che sta accanto al programma. Se\n"
        "quella cartella non si può scrivere, apre la raccolta propria dell'utente,\n"
        "$XDG_DATA_HOME/zindra/cheats.dat (di solito ~/.local/share/zindra/cheats.dat),\n"
        "quando c'è, e l'aggiornamento salva sempre lì.\n"
        "\n"
        "  FILE           apre questa raccolta, e l'aggiornamento salva in essa\n"
        "  -h, --help     mostra questo aiuto ed esce\n"
        "  -v, --version  mostra la versione ed esce\n");
}

QString versionText()
{
    return QStringLiteral("Zindra " ZINDRA_VERSION "\n");
}

int answerCommandLine(const CommandLine& line)
{
    switch (line.action) {
    case CommandLine::Action::Help:
        print(stdout, usageText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, versionText());
        return 0;
    case CommandLine::Action::Misuse:
        print(stderr, QStringLiteral("zindra: %1\n").arg(line.problem) + usageText());
        return 2;
    // Run prints nothing and gives 0, the same as Help: look at the action, not at this status, to
    // know whether to go on.
    case CommandLine::Action::Run:
        break;
    }
    return 0;
}
