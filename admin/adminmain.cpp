// kelmora-admin: prepares a computer for Kelmora DB. The program itself reads
// no command line, so everything that happens once per machine is here, one
// command per run; admincommands.cpp holds the table of commands, and each
// group of commands has a file of its own.

#include "admincommands.h"
#include "adminoutput.h"
#include "kelmoraversion.h"
#include "processtuning.h"
#include "settings.h"
#include "secretmemory.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {
using namespace Admin;

// A command line the command cannot run with: the reason and the command's usage.
int refuse(const AdminCommand& command, const QString& reason)
{
    err() << "kelmora-admin: " << reason << Qt::endl << "kelmora-admin: usage: " << command.usage() << Qt::endl;
    return UsageError;
}

// Checks the options and arguments against the command's row of the table.
int run(const AdminCommand& command, const QCommandLineParser& parser, const QStringList& arguments)
{
    for (const QString& option : parser.optionNames()) {
        if (command.takes(option))
            continue;
        const QString takers = commandsTaking(option);
        return refuse(command, QStringLiteral("%1 does not take --%2; %3 %4.")
                                   .arg(QLatin1String(command.name), option, takers,
                                        takers.contains(QLatin1Char(' ')) ? QStringLiteral("do")
                                                                          : QStringLiteral("does")));
    }
    if (command.mostArguments == 0 && !arguments.isEmpty())
        return refuse(command, QStringLiteral("one command at most."));
    if (arguments.size() < command.leastArguments || arguments.size() > command.mostArguments)
        return refuse(command, QStringLiteral("%1 takes %2.").arg(QLatin1String(command.name), QLatin1String(command.arguments)));
    return command.run(CommandLine(parser, arguments));
}
}  // namespace

int main(int argc, char** argv)
{
    // The process holds the connection password and a first shop password.
    (void)SecretMemory::forbidCoreDumps();
    ProcessTuning::apply();
    ServerTimeouts::leaveStatementsUntimed();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelmora-admin"));
    QCoreApplication::setApplicationVersion(QLatin1String(KelmoraVersion::Text));

    QCommandLineParser parser;
    describeCommands(parser);
    const bool parsed = parser.parse(app.arguments());
    const QStringList positional = parser.positionalArguments();
    const QString name = positional.value(0, QStringLiteral("setup"));
    const AdminCommand* command = findCommand(name);
    if (!parsed) {
        if (command)
            return refuse(*command, parser.errorText());
        err() << "kelmora-admin: " << parser.errorText() << Qt::endl;
        return UsageError;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        out() << parser.helpText();
        return Success;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out() << "kelmora-admin " << KelmoraVersion::Text << Qt::endl;
        return Success;
    }
    if (!command) {
        err() << "kelmora-admin: unknown command " << name << "; try --help." << Qt::endl;
        return UsageError;
    }
    return run(*command, parser, positional.mid(1));
}
