// kelmora-admin check, backup and restore read a shop's orders a block at a
// time, never a whole table at once: their peak memory stays where it is
// when the shop grows fifty times.

#include "adminprocess.h"
#include "connection.h"
#include "demoshop.h"
#include "processpeak.h"
#include "settings.h"
#include "testdatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {
// Far below what a table of the larger shop's orders held at once takes.
constexpr double MostGrowthMiB = 16;

void makeShop(qint64 orders)
{
    TestDatabase::recreate();
    {
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DemoShop({orders, 10, 1}).fill(connection));
        TestDatabase::exec(QStringLiteral("insert into security (password) values ('Counter7')"));
    }
    TestDatabase::reconnect();
}

// The peak resident memory of a run of kelmora-admin to its end, in MiB;
// -1 when it does not end with 0.
double peakMiBOf(const QStringList& arguments)
{
    const std::optional<ProcessPeak> run = runToEnd(adminProgram(), arguments);
    return run && run->succeeded() ? run->peakMiB : -1;
}
}  // namespace

class TestCheckMemory : public QObject {
    Q_OBJECT

private slots:
    void peakMemoryDoesNotGrowWithTheOrders_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("embeddedOnly");
        QTest::newRow("check") << QStringList{QStringLiteral("check")} << false;
        QTest::newRow("backup and restore")
            << QStringList{QStringLiteral("backup"), QStringLiteral("restore")} << true;
    }

    void peakMemoryDoesNotGrowWithTheOrders()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, embeddedOnly);
        if (embeddedOnly && TestDatabase::engine() != Engine::SQLite)
            QSKIP("a server's database is backed up by its own tools");
        QTemporaryDir folder;
        const QString backup = folder.filePath(QStringLiteral("shop-backup.db"));
        const auto peakOf = [&](qint64 orders) {
            makeShop(orders);
            double peak = 0;
            for (const QString& name : command) {
                QStringList arguments{name};
                if (name == QLatin1String("backup"))
                    arguments << backup << QStringLiteral("--overwrite");
                if (name == QLatin1String("restore"))
                    arguments << backup << QStringLiteral("--yes");
                const double used = peakMiBOf(arguments);
                if (used < 0)
                    return used;
                peak = std::max(peak, used);
            }
            return peak;
        };
        const double small = peakOf(2000);
        const double large = peakOf(100000);
        QVERIFY2(small > 0 && large > 0, "a command failed");
        QVERIFY2(large - small < MostGrowthMiB,
                 qPrintable(QStringLiteral("%1 MiB with 2,000 orders, %2 MiB with 100,000").arg(small).arg(large)));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(TestCheckMemory)
#include "tst_checkmemory.moc"
