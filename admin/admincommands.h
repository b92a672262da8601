#pragma once

#include "admincommand.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>

// The commands of kelmora-admin as one table: each with the arguments after
// its name, the options it takes and the function that runs it. The command
// line is read against the table before anything runs, so an option that a
// command does not take is refused, never ignored.
namespace Admin {
// Every command, the default one (setup) first.
const QList<AdminCommand>& adminCommands();
// The command of that name; null when there is none.
const AdminCommand* findCommand(const QString& name);
// The commands that take the option, as a sentence's list: "backup and export".
QString commandsTaking(const QString& option);

// The description, the options and the command argument that --help shows.
void describeCommands(QCommandLineParser& parser);
}  // namespace Admin
