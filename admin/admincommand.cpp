/*
 * Gives a running command its arguments and option values, and answers for one row of the command
 * table which options it takes and how it is called. takes() and usage() read the same option
 * list, so what is accepted and what the usage shows stay in step. CommandLine keeps a reference
 * to the parser, which must outlive it.
 */
#include "admincommand.h"

#include <algorithm>

namespace Admin {
CommandLine::CommandLine(const QCommandLineParser& parser, QStringList arguments)
    : m_parser(parser), m_arguments(std::move(arguments))
{
}

QString CommandLine::argument(qsizetype index) const
{
    // value() gives an empty string for an index past the end, so commands need no size check.
    return m_arguments.value(index);
}

bool CommandLine::isSet(const char* option) const
{
    return m_parser.isSet(QLatin1String(option));
}

QString CommandLine::value(const char* option) const
{
    return m_parser.value(QLatin1String(option));
}

QStringList CommandLine::values(const char* option) const
{
    return m_parser.values(QLatin1String(option));
}

bool AdminCommand::takes(const QString& option) const
{
    return std::any_of(options.begin(), options.end(),
                       [&](const CommandOption& taken) { return option == QLatin1String(taken.name); });
}

QString AdminCommand::usage() const
{
    QString text = QStringLiteral("kelmora-admin ") + QLatin1String(name);
    if (*arguments)
        text += QLatin1Char(' ') + QLatin1String(arguments);
    for (const CommandOption& option : options) {
        QString written = QStringLiteral("--") + QLatin1String(option.name);
        if (option.valueName)
            written += QLatin1Char(' ') + QLatin1String(option.valueName);
        // Brackets mark what may be left out: setup-postgresql shows --host HOST but [--port
        // PORT].
        text += option.required ? QLatin1Char(' ') + written : QStringLiteral(" [") + written + QLatin1Char(']');
    }
    return text;
}
}  // namespace Admin
