#include "benchtargets.h"

#include "benchsupport.h"

#include <algorithm>
#include <optional>

using namespace Bench;

void BenchTargets::write(QTextStream& md, const QStringList& sizes, const QStringList& pgSizes, const QStringList& reportSizes)
{
    md << "\n## Targets (this run)\n\n| Target | Figure | Met |\n|---|---|---|\n";
    const auto row = [&](const QString& target, std::optional<double> figure, double limit, const QString& unit) {
        md << "| " << target << " | ";
        if (!figure) {
            md << "not measured | |\n";
            return;
        }
        md << number(*figure) << unit << " | " << (*figure <= limit ? "met" : "not met") << " |\n";
    };
    const auto find = [](const QString& engine, qint64 size, const QString& name) -> std::optional<double> {
        const auto found = measured().find(key(engine, size, name));
        return found == measured().end() ? std::nullopt : std::optional<double>(found->second);
    };
    const QString sqlite = QStringLiteral("SQLite");
    const QString postgres = QStringLiteral("PostgreSQL");
    const QString snapshot = QStringLiteral("order screen's record set: whole snapshot");
    const QString reference = QStringLiteral("whole snapshot against a C loop of sqlite3_step on 8 threads");
    for (const QString& size : sizes) {
        const qint64 orders = size.toLongLong();
        if (orders < 1000000)
            continue;
        const QString at = QStringLiteral(" (SQLite, %1 orders)").arg(orders);
        row(QStringLiteral("whole snapshot at most 0.4x the sqlite3 client's full read") + at,
            find(sqlite, orders, snapshot + QStringLiteral(" ratio")), 0.4, QStringLiteral("x"));
        row(QStringLiteral("whole snapshot at most 2.5x a C loop of sqlite3_step on 8 threads") + at,
            find(sqlite, orders, reference + QStringLiteral(" ratio")), 2.5, QStringLiteral("x"));
        double slowest = 0;
        bool any = false;
        for (const char* write : {"store (Update)", "Add and store"}) {
            for (const char* call : {", first after opening", ", median after it"}) {
                if (const std::optional<double> ms =
                        find(sqlite, orders, QLatin1String(write) + QLatin1String(call))) {
                    slowest = std::max(slowest, *ms);
                    any = true;
                }
            }
        }
        row(QStringLiteral("every save and Add at most 5 ms, the first after opening included") + at,
            any ? std::optional<double>(slowest) : std::nullopt, 5, QStringLiteral(" ms"));
    }
    if (!sizes.contains(QStringLiteral("5000000")))
        md << "| every save and Add at most 5 ms at 5,000,000 orders | not measured (run with --with-5m) | |\n";
    for (const QString& size : pgSizes) {
        const qint64 orders = size.toLongLong();
        if (orders < 1000000)
            continue;
        row(QStringLiteral("whole snapshot at most 0.6x psql's copy (PostgreSQL, %1 orders)").arg(orders),
            find(postgres, orders, snapshot + QStringLiteral(" ratio")), 0.6, QStringLiteral("x"));
    }
    if (!pgSizes.contains(QStringLiteral("1000000")))
        md << "| whole snapshot at most 0.6x psql's copy at 1,000,000 orders | not measured | |\n";
    const QString report = QStringLiteral("report");
    for (const QString& size : reportSizes) {
        const qint64 entries = size.toLongLong();
        if (entries < 100000)
            continue;
        const QString at = QStringLiteral(" (employee report, %1 entries)").arg(entries);
        row(QStringLiteral("first page shown within 0.5 s") + at,
            find(report, entries, QStringLiteral("first page shown, from the run")), 500, QStringLiteral(" ms"));
        row(QStringLiteral("at most 100 MB at the first page") + at,
            find(report, entries, QStringLiteral("peak memory of the process at the first page")), 100 / 1.048576,
            QStringLiteral(" MiB"));
        row(QStringLiteral("PDF at most 5x a page's time per page") + at,
            find(report, entries, QStringLiteral("PDF per page ratio")), 5, QStringLiteral("x"));
    }
}

