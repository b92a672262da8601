#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

// The commands of kelmora-admin as one table: each with the arguments after
// its name, the options it takes and the function that runs it. The command
// line is read against the table before anything runs, so an option that a
// command does not take is refused, never ignored.
namespace Admin {
// What a command is given: the arguments after its name and the options.
class CommandLine {
public:
    CommandLine(const QCommandLineParser& parser, QStringList arguments);

    // The argument at that place, empty when it was not given.
    QString argument(qsizetype index) const;
    bool isSet(const char* option) const;
    QString value(const char* option) const;

private:
    const QCommandLineParser& m_parser;
    QStringList m_arguments;
};

// An option as one command takes it: its name, the name of its value in the
// usage (none for an option without a value) and whether it must be given.
struct CommandOption {
    const char* name;
    const char* valueName = nullptr;
    bool required = false;
};

struct AdminCommand {
    const char* name;
    const char* arguments;  // as the usage shows them: "FILE", "TABLE [FILE]"
    qsizetype leastArguments;
    qsizetype mostArguments;
    QList<CommandOption> options;
    int (*run)(const CommandLine& line);

    bool takes(const QString& option) const;
    // "kelmora-admin backup FILE [--overwrite]"
    QString usage() const;
};

// Every command, the default one (setup) first.
const QList<AdminCommand>& adminCommands();
// The command of that name; null when there is none.
const AdminCommand* findCommand(const QString& name);
// The commands that take the option, as a sentence's list: "backup and export".
QString commandsTaking(const QString& option);

// The description, the options and the command argument that --help shows.
void describeCommands(QCommandLineParser& parser);
}  // namespace Admin
