#include "frmemp.h"
#include "messagerecorder.h"
#include "recordscreenprobe.h"
#include "testdatabase.h"

#include <QFile>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <unistd.h>

// The shop's SQLite file cannot take a store: made read-only, or its disk
// full. The store fails with the error box, the row stays as it was and
// the screen stays usable.

namespace {
enum class Failure { FileReadOnly, ConnectionReadOnly, DiskFull };

const QString StoredAddress = QStringLiteral("Street 0");

// The query names no row, so it relies on the table holding just the one init() inserts.
QString storedAddress()
{
    return TestDatabase::scalar(QStringLiteral("select address from emp")).toString();
}

QString databaseFile()
{
    return TestDatabase::directory() + QStringLiteral("/kelmora.db");
}

// What the engine allows the screen's own connection, set on it alone.
void restrictScreenConnection(const QString& pragma)
{
    const QList<QSqlDatabase> connections = TestDatabase::programConnections();
    QCOMPARE(connections.size(), 1);
    QSqlQuery query(connections.first());
    QVERIFY2(query.exec(pragma), qPrintable(query.lastError().text()));
}
}  // namespace

// Lets the test table carry the enum in a QVariant; the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Failure)

class StoreFailsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    // Turns null if the screen is destroyed elsewhere, so the delete in cleanup() cannot hit it a
    // second time.
    QPointer<frmEmp> m_screen;
    RecordScreenProbe m_probe;
    int m_menusShown = 0;

private slots:
    // Qt Test calls this before each data row, so no failure case inherits rows or messages from
    // the one before.
    void init()
    {
        TestDatabase::recreate();
        TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", "Ali"},   {"address", StoredAddress},
                                                     {"phone", "555"},      {"salary", "900"},
                                                     {"attendance", 30},    {"date", "2001-02-01"},
                                                     {"overtime", "0"}});
        m_recorder = std::make_unique<MessageRecorder>();
        m_menusShown = 0;
    }

    void cleanup()
    {
        delete m_screen.data();
        m_recorder.reset();
        // Also runs after a failed check or a skip, so the read-only mode does not outlast its own
        // case.
        QFile::setPermissions(databaseFile(), QFile::ReadOwner | QFile::WriteOwner);
    }

    void storeFailsAndTheRowStays_data()
    {
        QTest::addColumn<Failure>("failure");
        // driverSays may stand anywhere in the box's text, while firstLine must equal the whole
        // first line.
        QTest::addColumn<QString>("driverSays");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("file made read-only")
            << Failure::FileReadOnly << "readonly database" << "Nothing was stored; try again.";
        QTest::newRow("connection read-only")
            << Failure::ConnectionReadOnly << "readonly database" << "Nothing was stored; try again.";
        QTest::newRow("disk full") << Failure::DiskFull << "database or disk is full"
                                   << "The database's disk is full: nothing was stored; try again once room is made on it.";
    }

    void storeFailsAndTheRowStays()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, driverSays);
        QFETCH(QString, firstLine);
        if (failure == Failure::FileReadOnly) {
            if (geteuid() == 0)
                QSKIP("root writes to a file whatever its mode");
            // File permissions are checked when a file is opened: a connection already open for
            // writing would go on writing.
            QVERIFY(QFile::setPermissions(databaseFile(), QFile::ReadOwner));
        }
        m_screen = new frmEmp([this] { ++m_menusShown; });
        m_probe.setScreen(m_screen);
        QVERIFY(m_screen->Load());
        m_screen->show();
        if (failure == Failure::ConnectionReadOnly)
            restrictScreenConnection(QStringLiteral("PRAGMA query_only = 1"));
        if (failure == Failure::DiskFull) {
            // Free pages inside the file could take the new text without the file growing, and the
            // cap below would then stop nothing.
            QCOMPARE(TestDatabase::scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
            const int pages = TestDatabase::scalar(QStringLiteral("PRAGMA page_count")).toInt();
            // The cap equals the present size: a file of 12 pages may not get a 13th, yet
            // rewriting existing pages stays possible.
            restrictScreenConnection(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        }

        // A long address takes pages of its own: the full disk has none left.
        const QString typed = QString(20000, QLatin1Char('x'));
        m_probe.type(QStringLiteral("txtAddress"), typed);
        m_probe.click("lblUpdate");
        QCOMPARE(m_recorder->messages.size(), 1);
        const QString text = m_recorder->messages.first().text;
        // The expected first lines end in a full stop, so the colon before a line break belongs to
        // a later line that leads into the driver's message.
        QVERIFY2(text.contains(QLatin1String(":\r\n")) && text.contains(driverSays), qPrintable(text));
        QCOMPARE(text.section(QStringLiteral("\r\n"), 0, 0), firstLine);
        QCOMPARE(storedAddress(), StoredAddress);
        // The typed text stays in the box although the table kept the old address.
        QCOMPARE(m_probe.text(QStringLiteral("txtAddress")), typed);

        // A new row fails alike and leaves nothing behind.
        m_recorder->clear();
        m_probe.click("lblAdd");
        m_probe.type(QStringLiteral("txtEmpName"), QStringLiteral("Bilal"));
        m_probe.type(QStringLiteral("txtAddress"), typed);
        m_probe.type(QStringLiteral("txtDate"), QStringLiteral("01/15/2001"));
        m_probe.type(QStringLiteral("txtSalary"), QStringLiteral("900"));
        m_probe.type(QStringLiteral("txtAttendance"), QStringLiteral("26"));
        m_probe.type(QStringLiteral("txtOverTime"), QStringLiteral("0"));
        m_probe.click("lblUpdate");
        QCOMPARE(m_recorder->texts().size(), 1);
        QVERIFY2(m_recorder->texts().first().contains(driverSays), qPrintable(m_recorder->texts().first()));
        QVERIFY2(m_recorder->texts().first().startsWith(firstLine + QStringLiteral("\r\n")),
                 qPrintable(m_recorder->texts().first()));
        QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 1);

        // The screen goes on: the stored row is shown again, and Back works.
        m_recorder->clear();
        // Moving to the first record replaces the unsaved entries with the stored values, and 1/1
        // shows that the failed new row is not counted.
        m_probe.click("lblFirst");
        QCOMPARE(m_probe.text(QStringLiteral("txtAddress")), StoredAddress);
        QCOMPARE(m_probe.recordNumber(), QStringLiteral("1/1"));
        m_probe.click("lblBack");
        QCOMPARE(m_menusShown, 1);
        QVERIFY(m_recorder->messages.isEmpty());
    }
};

KELMORA_TEST_MAIN(StoreFailsTest)
#include "tst_countersstorefails.moc"
