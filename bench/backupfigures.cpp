// kelmora-bench-backup [--sizes 1000000,5000000] [--runs 1] [--folder DIR]
//
// Times kelmora-admin backup, restore and check on demo shops of each size
// (SQLite), each a process of its own, against the sqlite3 client's
// ".backup" followed by "PRAGMA integrity_check" on the copy, and reports
// each command's peak resident memory. The shops are made in the folder
// (a temporary one unless --folder names one, where a shop already made is
// used again and kept). It prints its figures and writes no results file.

#include "benchsupport.h"
#include "processpeak.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>


namespace {
using namespace Bench;

struct Run {
    double ms = 0;
    double peakMiB = 0;
};

// One process run to its end, timed, with its peak memory; a failure ends
// the benchmark.
Run runProcess(const QString& program, const QStringList& arguments)
{
    const std::optional<ProcessPeak> run = runToEnd(program, arguments);
    if (!run)
        fail(program, DataError{0, QStringLiteral("cannot be started")});
    if (!run->succeeded())
        fail(QStringLiteral("%1 %2").arg(program, arguments.join(u' ')),
             DataError{run->status, WIFSIGNALED(run->status) ? QStringLiteral("killed by signal %1").arg(WTERMSIG(run->status))
                                                             : QStringLiteral("exit code %1").arg(WEXITSTATUS(run->status))});
    return Run{run->ms, run->peakMiB};
}

// The median time of the runs and the highest peak among them.
Run measured(int runs, const std::function<Run()>& once)
{
    std::vector<double> times;
    double peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = once();
        times.push_back(run.ms);
        peak = std::max(peak, run.peakMiB);
    }
    return Run{median(times), peak};
}

void removeWithCompanions(const QString& file)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

// The databases a restore kept beside the shop's: a second name of the old
// file each, removed so that the disk holds one shop at a time.
void removeReplaced(const QString& folder)
{
    const QDir directory(folder);
    for (const QString& name : directory.entryList({QStringLiteral("shop-replaced-*")}, QDir::Files))
        QFile::remove(directory.filePath(name));
}

class BigShop {
public:
    BigShop(const QString& folder, qint64 orders)
        : m_folder(QStringLiteral("%1/shop-%2").arg(folder).arg(orders)), m_orders(orders)
    {
    }

    QString database() const { return m_folder + QStringLiteral("/shop.db"); }
    QString file(const QString& name) const { return m_folder + u'/' + name; }

    // The settings and data source of the shop's own folder, for this
    // process and the commands it starts.
    void use() const
    {
        usePrivateSettings(m_folder);
    }

    void make() const
    {
        use();
        if (QFile::exists(file(QStringLiteral("made")))) {
            out() << "  using the demo shop of " << m_orders << " orders in " << m_folder << Qt::endl;
            return;
        }
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        QElapsedTimer timer;
        timer.start();
        admin({QStringLiteral("setup"), QStringLiteral("--dsn"), dataSource(), QStringLiteral("--database"), database()});
        admin({QStringLiteral("demo"), QStringLiteral("--orders"), QString::number(m_orders), QStringLiteral("--years"),
               QStringLiteral("10"), QStringLiteral("--seed"), QStringLiteral("1")});
        QFile(file(QStringLiteral("made"))).open(QIODevice::WriteOnly);
        out() << "  demo shop of " << m_orders << " orders made in " << timer.elapsed() << " ms, "
              << QFileInfo(database()).size() / (1024 * 1024) << " MiB" << Qt::endl;
    }

    static Run admin(const QStringList& arguments) { return runProcess(QStringLiteral(KELMORA_ADMIN), arguments); }

private:
    QString dataSource() const { return QStringLiteral("bench-backup-%1").arg(m_orders); }

    QString m_folder;
    qint64 m_orders;
};

std::vector<Figure> measure(const BigShop& shop, int runs)
{
    const QString copy = shop.file(QStringLiteral("backup.db"));
    const QString reference = shop.file(QStringLiteral("reference.db"));
    const Run sqlite = measured(runs, [&] {
        removeWithCompanions(reference);
        const Run backup = runProcess(QStringLiteral("sqlite3"), {shop.database(), QStringLiteral(".backup '%1'").arg(reference)});
        const Run check = runProcess(QStringLiteral("sqlite3"), {reference, QStringLiteral("PRAGMA integrity_check")});
        return Run{backup.ms + check.ms, std::max(backup.peakMiB, check.peakMiB)};
    });
    removeWithCompanions(reference);
    const Run backup = measured(runs, [&] {
        return BigShop::admin({QStringLiteral("backup"), copy, QStringLiteral("--overwrite")});
    });
    const Run check = measured(runs, [&] { return BigShop::admin({QStringLiteral("check")}); });
    const Run restore = measured(runs, [&] {
        const Run run = BigShop::admin({QStringLiteral("restore"), copy, QStringLiteral("--yes")});
        removeReplaced(QFileInfo(shop.database()).absolutePath());
        return run;
    });
    removeWithCompanions(copy);
    const QString against = QStringLiteral("sqlite3 .backup + integrity_check");
    return {
        {QStringLiteral("backup"), backup.ms, sqlite.ms, QStringLiteral("ms"), against},
        {QStringLiteral("restore"), restore.ms, sqlite.ms, QStringLiteral("ms"), against},
        {QStringLiteral("check"), check.ms, sqlite.ms, QStringLiteral("ms"), against},
        {QStringLiteral("backup peak memory"), backup.peakMiB, sqlite.peakMiB, QStringLiteral("MiB")},
        {QStringLiteral("restore peak memory"), restore.peakMiB, sqlite.peakMiB, QStringLiteral("MiB")},
        {QStringLiteral("check peak memory"), check.peakMiB, sqlite.peakMiB, QStringLiteral("MiB")},
    };
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QStringList sizes = optionValue(arguments, QStringLiteral("--sizes"), QStringLiteral("1000000,5000000")).split(u',');
    const int runs = std::max(1, optionValue(arguments, QStringLiteral("--runs"), QStringLiteral("1")).toInt());
    QTemporaryDir temporary;
    const QString folder = optionValue(arguments, QStringLiteral("--folder"), temporary.path());
    out() << "Load average at the start: " << loadAverage() << Qt::endl;
    QString table;
    QTextStream md(&table);
    for (const QString& size : sizes) {
        const qint64 orders = size.toLongLong();
        out() << "SQLite, " << orders << " orders:" << Qt::endl;
        const BigShop shop(QFileInfo(folder).absoluteFilePath(), orders);
        shop.make();
        md << "\n## SQLite, " << orders << " orders\n\n";
        write(md, QStringLiteral("sqlite3 client"), measure(shop, runs));
    }
    out() << table << Qt::endl << "Load average at the end: " << loadAverage() << Qt::endl;
    return 0;
}
