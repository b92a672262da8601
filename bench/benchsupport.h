#pragma once

// What the benchmark programs' parts share: a figure against its client or
// reference, the figures measured so far, and the timing and writing of
// them.

#include "dataerror.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>
#include <vector>

namespace Bench {
struct Figure {
    Figure(QString figureName, double oursValue, double clientValue = 0, QString figureUnit = QStringLiteral("ms"),
           QString referenceName = {})
        : name(std::move(figureName)), ours(oursValue), client(clientValue), unit(std::move(figureUnit)),
          reference(std::move(referenceName))
    {
    }
    QString name;
    double ours = 0;
    double client = 0;  // 0: no client figure
    QString unit;
    QString reference;  // what client is, when it is not the engine's client
};

QTextStream& out();
double median(std::vector<double> values);
// Milliseconds of one run of the work, median over the runs.
double timed(int runs, const std::function<void()>& work);
qint64 residentKiB(const char* field);
[[noreturn]] void fail(const QString& what, const DataError& error);
QString number(double value);
// The figures as a table of the markdown, and on the terminal.
void write(QTextStream& md, const QString& clientName, const std::vector<Figure>& figures);
QString loadAverage();

// Points the data sources and the settings at files in the folder, so that
// a run touches none of the user's own.
void usePrivateSettings(const QString& folder);
// The value given after the option on the command line, or the fallback.
QString optionValue(const QStringList& arguments, const QString& name, const QString& fallback);

// The engine's own client on the same database: how long the statements
// take with their output thrown away. A client that fails ends the program.
struct Client {
    QString program;
    QStringList arguments;  // the statements follow them
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    double ms(int runs, const QString& sql) const;
    // The statements at once, each in a client process of its own.
    double parallelMs(int runs, const QStringList& statements) const;
};

// A test server named by the KELMORA_TEST_PG_* variables, as
// scripts/start-test-postgres.sh sets them; nothing when they are unset.
struct PgServer {
    QString host = qEnvironmentVariable("KELMORA_TEST_PG_HOST");
    int port = qEnvironmentVariableIntValue("KELMORA_TEST_PG_PORT");
    QString database = qEnvironmentVariable("KELMORA_TEST_PG_DATABASE");
    QString user = qEnvironmentVariable("KELMORA_TEST_PG_USER");
    QString password = qEnvironmentVariable("KELMORA_TEST_PG_PASSWORD");

    bool configured() const { return !host.isEmpty() && port > 0 && !database.isEmpty() && !user.isEmpty(); }
    Client psql(const QString& onDatabase) const;
};

// Every figure measured, by engine, size and name, for the targets' table.
std::map<QString, double>& measured();
QString key(const QString& engine, qint64 size, const QString& name);
}  // namespace Bench
