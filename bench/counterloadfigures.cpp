// kelmora-bench-counters [--counters 8] [--seconds 60]
//
// Several counters working one PostgreSQL test server flat out, as the
// program works it: each counter a thread with its own connection and its
// own order screen's record set, adding orders, changing the phone of an
// order it holds (its own, or after a catch-up another counter's), and
// taking payments through the day book. Every write the program says is
// stored is noted with its answer's moment; at the end the server's tables
// are read back and set against the notes: every order added is there once,
// under the receipt number it was given; every order's phone is the one of
// the last change acknowledged (a change lost unseen would show another);
// the day's takings equal the sum of the payments acknowledged. Prints
// orders per second, the saves' median and 99th percentile, and the
// counts. Needs the KELMORA_TEST_PG_* variables; writes no file.

#include "benchservershop.h"
#include "benchprocess.h"
#include "benchsupport.h"
#include "connection.h"
#include "daybook.h"
#include "daybookschema.h"
#include "recordset.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using namespace Bench;

constexpr const char* Database = "kelmora_bench_counters";

// What the counters were told is stored.
struct Acknowledged {
    std::mutex mutex;
    std::map<QString, qint64> orders;  // name, receipt number
    std::map<qint64, std::pair<qint64, QString>> lastPhone;  // receipt, (answer's moment in ns, phone)
    qint64 paidUnits = 0;  // the payments' sum, in ten-thousandths
    std::vector<double> saveMs;
    qint64 refused = 0;  // writes refused: another counter changed the row first, or the server was busy
};

void counter(int number, const ConnectionSettings& settings, const QElapsedTimer& clock, qint64 endNs,
             Acknowledged& acknowledged, std::atomic<bool>& failed)
{
    Connection connection;
    if (const Outcome opened = connection.open(settings); !opened.ok()) {
        out() << "counter " << number << ": " << opened.error().description << Qt::endl;
        failed = true;
        return;
    }
    RecordSet orders;
    if (const Outcome opened = orders.open(QStringLiteral("select * from customer"), connection); !opened.ok()) {
        failed = true;
        return;
    }
    const DayBook dayBook(connection);
    QRandomGenerator random(quint32(number) * 7919u + 17u);
    std::vector<std::pair<qint64, Amount>> mine;  // receipt, paid so far
    std::vector<double> saves;
    qint64 refused = 0;
    const auto timedSave = [&](const std::function<Outcome()>& save) {
        const qint64 start = clock.nsecsElapsed();
        const Outcome saved = save();
        const qint64 end = clock.nsecsElapsed();
        if (saved.ok())
            saves.push_back(double(end - start) / 1e6);
        else
            ++refused;
        return saved.ok() ? std::optional<qint64>(end) : std::nullopt;
    };
    for (qint64 n = 0; clock.nsecsElapsed() < endNs; ++n) {
        const quint32 choice = random.bounded(100u);
        if (choice < 55 || mine.empty()) {
            const QString name = QStringLiteral("Counter %1 order %2").arg(number).arg(n);
            const auto stored = timedSave([&] {
                if (const Outcome added = orders.addNew(); !added.ok())
                    return added;
                if (const Outcome named = orders.setField(QStringLiteral("cust_name"), name); !named.ok())
                    return named;
                if (const Outcome priced = orders.setField(QStringLiteral("price"), 500); !priced.ok())
                    return priced;
                return orders.update();
            });
            if (!stored)
                continue;
            const Result<FieldValue> receipt = orders.field(QStringLiteral("receipt_no"));
            if (!receipt.ok())
                continue;
            mine.emplace_back(receipt.value().integerValue(), Amount());
            const std::lock_guard lock(acknowledged.mutex);
            acknowledged.orders[name] = receipt.value().integerValue();
        } else if (choice < 80) {
            // The phone of the order shown: now and then first every row
            // again, other counters' new orders among them, at a row of them.
            if (choice < 60) {
                if (!orders.clearFilter().ok())
                    continue;
                const qint64 rows = orders.recordCount();
                if (rows > 0 && !orders.setBookmark(qint64(random.bounded(quint32(std::min<qint64>(rows, 1 << 30))))).ok())
                    continue;
            }
            const Result<FieldValue> receipt = orders.field(QStringLiteral("receipt_no"));
            if (!receipt.ok())
                continue;
            const QString phone = QStringLiteral("c%1-%2").arg(number).arg(n);
            const auto stored = timedSave([&] {
                if (const Outcome written = orders.setField(QStringLiteral("phone"), phone); !written.ok())
                    return written;
                return orders.update();
            });
            if (!stored)
                continue;
            const std::lock_guard lock(acknowledged.mutex);
            auto& last = acknowledged.lastPhone[receipt.value().integerValue()];
            if (*stored > last.first)
                last = {*stored, phone};
        } else {
            auto& [receipt, paid] = mine[random.bounded(quint32(mine.size()))];
            const Amount amount = Amount::fromUnits(qint64(random.bounded(1u, 100u)) * 10000);
            const auto stored = timedSave([&] {
                return dayBook.takePayment(receipt, amount, PaymentKind::Advance, QDateTime::currentDateTimeUtc(), paid);
            });
            if (!stored)
                continue;
            paid = Amount::fromUnits(paid.units() + amount.units());
            const std::lock_guard lock(acknowledged.mutex);
            acknowledged.paidUnits += amount.units();
        }
    }
    const std::lock_guard lock(acknowledged.mutex);
    acknowledged.saveMs.insert(acknowledged.saveMs.end(), saves.begin(), saves.end());
    acknowledged.refused += refused;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}
}  // namespace

int main(int argc, char** argv)
{
    const BenchProcess process;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int counters = std::max(1, optionValue(arguments, QStringLiteral("--counters"), QStringLiteral("8")).toInt());
    const int seconds = std::max(1, optionValue(arguments, QStringLiteral("--seconds"), QStringLiteral("60")).toInt());
    const PgServer server;
    if (!server.configured()) {
        out() << "kelmora-bench-counters needs a PostgreSQL test server: eval \"$(bash scripts/start-test-postgres.sh)\""
              << Qt::endl;
        return 1;
    }
    const ConnectionSettings settings = freshServerShop(server, QLatin1String(Database), QStringLiteral("benchcounters"));
    {
        Connection connection;
        if (const Outcome opened = connection.open(settings); !opened.ok())
            fail(QStringLiteral("connection"), opened.error());
        if (const Outcome installed = DayBookSchema::install(connection); !installed.ok())
            fail(QStringLiteral("day book"), installed.error());
    }

    out() << counters << " counters for " << seconds << " s, load average " << loadAverage() << Qt::endl;
    Acknowledged acknowledged;
    std::atomic<bool> failed{false};
    QElapsedTimer clock;
    clock.start();
    const qint64 endNs = qint64(seconds) * 1000000000;
    std::vector<std::thread> threads;
    for (int i = 0; i < counters; ++i)
        threads.emplace_back(counter, i, std::cref(settings), std::cref(clock), endNs, std::ref(acknowledged),
                             std::ref(failed));
    for (std::thread& thread : threads)
        thread.join();
    const double elapsedS = double(clock.nsecsElapsed()) / 1e9;
    if (failed)
        return 1;

    // The server's tables against what the counters were told.
    Connection connection;
    if (const Outcome opened = connection.open(settings); !opened.ok())
        fail(QStringLiteral("connection"), opened.error());
    QSqlQuery rows(connection.database());
    if (!rows.exec(QStringLiteral("SELECT receipt_no, cust_name, phone FROM customer")))
        fail(QStringLiteral("read back"), DataError{0, rows.lastError().text()});
    std::map<QString, std::vector<qint64>> byName;
    std::map<qint64, QString> phones;
    while (rows.next()) {
        byName[rows.value(1).toString()].push_back(rows.value(0).toLongLong());
        phones[rows.value(0).toLongLong()] = rows.value(2).toString();
    }
    qint64 missing = 0;
    qint64 doubled = 0;
    qint64 renumbered = 0;
    for (const auto& [name, receipt] : acknowledged.orders) {
        const auto found = byName.find(name);
        if (found == byName.end()) {
            ++missing;
            continue;
        }
        doubled += qint64(found->second.size()) - 1;
        renumbered += std::count(found->second.begin(), found->second.end(), receipt) == 0 ? 1 : 0;
    }
    qint64 lostUpdates = 0;
    for (const auto& [receipt, last] : acknowledged.lastPhone)
        lostUpdates += phones[receipt] == last.second ? 0 : 1;
    QSqlQuery takings(connection.database());
    if (!takings.exec(QStringLiteral("SELECT coalesce(sum(amount), 0) FROM payment")) || !takings.next())
        fail(QStringLiteral("takings"), DataError{0, takings.lastError().text()});
    const double stored = takings.value(0).toDouble();
    const double told = double(acknowledged.paidUnits) / 10000.0;

    out() << "orders added: " << acknowledged.orders.size() << ", " << number(double(acknowledged.orders.size()) / elapsedS)
          << " a second" << Qt::endl;
    out() << "saves acknowledged: " << acknowledged.saveMs.size() << ", median " << number(percentile(acknowledged.saveMs, 0.5))
          << " ms, 99th percentile " << number(percentile(acknowledged.saveMs, 0.99)) << " ms; refused " << acknowledged.refused
          << Qt::endl;
    out() << "lost updates: " << lostUpdates << " of " << acknowledged.lastPhone.size() << " orders changed" << Qt::endl;
    out() << "orders missing: " << missing << ", doubled: " << doubled << ", under another receipt number: " << renumbered
          << Qt::endl;
    out() << "takings stored Rs." << QString::number(stored, 'f', 2) << " against the counters' sum Rs."
          << QString::number(told, 'f', 2) << Qt::endl;
    out() << "load average at the end " << loadAverage() << Qt::endl;
    const bool whole = lostUpdates == 0 && missing == 0 && doubled == 0 && renumbered == 0 && qAbs(stored - told) < 0.005;
    return whole ? 0 : 2;
}
