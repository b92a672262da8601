/*
 * Gives the benchmarks their shared stopwatch, client runner and report writer. A client's run
 * goes through timed, which repeats the work and hands the milliseconds to median; write then puts
 * finished figures both on standard output and in a Markdown table. A client that crashes or exits
 * with an error code goes to fail, which ends the whole process. usePrivateSettings changes the
 * environment of the process, so it has to run before settings or data sources are read.
 */
#include "benchsupport.h"

#include "settings.h"

#include <QFile>
#include <QProcess>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Bench {
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// An even count gives the upper of the middle two, so 10 and 20 give 20.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds of one run of the work, median over the runs.
double timed(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

qint64 residentKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The field is given with its colon: for "VmRSS:" the line "VmRSS:  1234 kB" leaves "1234
        // kB", whose first part is the number.
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

[[noreturn]] void fail(const QString& what, const DataError& error)
{
    std::fprintf(stderr, "kelmora-bench: %s: %s\n", qPrintable(what), qPrintable(error.description));
    std::exit(1);
}

// Two decimals below 100 and none from there on: 2.5 reads 2.50 and 123.4 reads 123.
QString number(double value)
{
    return value >= 100 ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
}

void write(QTextStream& md, const QString& clientName, const std::vector<Figure>& figures)
{
    md << "| Figure | Ours | " << clientName << " | Ratio |\n|---|---|---|---|\n";
    for (const Figure& figure : figures) {
        // A client value of 0 stands for no client to compare with: its cell and the ratio stay
        // empty, and nothing is divided by 0.
        const QString ratio = figure.client > 0 ? number(figure.ours / figure.client) + QLatin1Char('x') : QString();
        out() << "  " << figure.name << ": " << number(figure.ours) << ' ' << figure.unit;
        if (figure.client > 0)
            out() << " (client " << number(figure.client) << ' ' << figure.unit << ", ratio " << ratio << ")";
        out() << Qt::endl;
        const QString reference = figure.reference.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(figure.reference);
        md << "| " << figure.name << " | " << number(figure.ours) << ' ' << figure.unit << " | "
           << (figure.client > 0 ? number(figure.client) + u' ' + figure.unit + reference : QString()) << " | "
           << ratio << " |\n";
    }
}

QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // Keeps the first three fields, the averages over 1, 5 and 15 minutes.
    return QString::fromLatin1(load.readAll()).section(u' ', 0, 2);
}

// One map for the whole process, which callers change through the reference.
std::map<QString, double>& measured()
{
    static std::map<QString, double> figures;
    return figures;
}

QString key(const QString& engine, qint64 size, const QString& name)
{
    return QStringLiteral("%1/%2/%3").arg(engine).arg(size).arg(name);
}
}  // namespace Bench

double Bench::Client::ms(int runs, const QString& sql) const
{
    return timed(runs, [&] {
        QProcess client;
        client.setProcessEnvironment(environment);
        // The output is thrown away, so that reading it into this process is not part of the time.
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(program, arguments + QStringList{sql});
        client.waitForFinished(-1);
        if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            fail(program, DataError{0, QString::fromLocal8Bit(client.readAllStandardError())});
    });
}

double Bench::Client::parallelMs(int runs, const QStringList& statements) const
{
    // Starts every client before waiting for one, so a run's time reaches to the end of the
    // slowest.
    return timed(runs, [&] {
        std::vector<std::unique_ptr<QProcess>> clients;
        for (const QString& sql : statements) {
            // Held by pointer, as a QProcess can be neither copied nor moved when the vector
            // grows.
            auto& client = clients.emplace_back(std::make_unique<QProcess>());
            client->setProcessEnvironment(environment);
            client->setStandardOutputFile(QProcess::nullDevice());
            client->start(program, arguments + QStringList{sql});
        }
        for (const auto& client : clients) {
            client->waitForFinished(-1);
            if (client->exitStatus() != QProcess::NormalExit || client->exitCode() != 0)
                fail(program, DataError{0, QString::fromLocal8Bit(client->readAllStandardError())});
        }
    });
}

Bench::Client Bench::PgServer::psql(const QString& onDatabase) const
{
    // -c stays last, because ms and parallelMs append the statement to these arguments.
    Client client{QStringLiteral("psql"),
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), host, QStringLiteral("-p"),
                   QString::number(port), QStringLiteral("-U"), user, QStringLiteral("-d"), onDatabase,
                   QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c")}};
    client.environment.insert(QStringLiteral("PGPASSWORD"), password);
    return client;
}

void Bench::usePrivateSettings(const QString& folder)
{
    qputenv("ODBCINI", (folder + QStringLiteral("/odbc.ini")).toLocal8Bit());
    qputenv(AppSettings::ConfigFileVariable, (folder + QStringLiteral("/kelmora.ini")).toLocal8Bit());
}

QString Bench::optionValue(const QStringList& arguments, const QString& name, const QString& fallback)
{
    // A name that ends the line has no value after it and gives the fallback.
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}
