#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

// One command of kelmora-admin as a row of the table of commands (see
// admincommands.h), and what it is given when it runs.
namespace Admin {
// What a command is given: the arguments after its name and the options.
class CommandLine {
public:
    CommandLine(const QCommandLineParser& parser, QStringList arguments);

    // The argument at that place, empty when it was not given.
    QString argument(qsizetype index) const;
    bool isSet(const char* option) const;
    QString value(const char* option) const;
    // Every value of an option that may be given more than once.
    QStringList values(const char* option) const;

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

// A command: its name, the arguments after it, the options it takes and the
// function that runs it.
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
}  // namespace Admin
