#include "embeddeddatabase.h"
#include "frmcustomer.h"
#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "shopsetup.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>
#include <memory>

// Another program acts on the shop's SQLite file while the order screen
// holds it open: removes it with its log and index (rm kelmora.db*), puts a
// copy of another shop in its place, or moves a new file over it. Every store
// is then refused with the error box and nothing is written anywhere: not
// into the file the screen opened, which the path no longer names, nor into
// the file that now stands there.

namespace {
enum class Replacement { Removed, CopiedOver, MovedOver };

QString databaseFile()
{
    return TestDatabase::directory() + QStringLiteral("/kelmora.db");
}

QString otherShopFile()
{
    return TestDatabase::directory() + QStringLiteral("/other-shop.db");
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another shop's database, closed, with one order of its own.
void makeOtherShop()
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(otherShopFile() + suffix);
    const Outcome created = ShopSetup::createEmbeddedFile(otherShopFile());
    QVERIFY2(created.ok(), qPrintable(created.error().description));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("kelmora-test-other"));
        other.setDatabaseName(EmbeddedDatabase::connectionText(otherShopFile()));
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        QSqlQuery insert(other);
        QVERIFY2(insert.exec(QStringLiteral("insert into customer (cust_name, phone) values ('Zeno', '111')")),
                 qPrintable(insert.lastError().text()));
        insert.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kelmora-test-other"));
    QVERIFY(!QFile::exists(otherShopFile() + QStringLiteral("-wal")));
}

// What the screen's own connection reads of the order it shows: the file it
// opened, even once no path names it.
QString phoneAsTheScreenReadsIt()
{
    const QList<QSqlDatabase> connections = TestDatabase::programConnections();
    if (connections.size() != 1)
        return QStringLiteral("<%1 connections>").arg(connections.size());
    QSqlQuery query(connections.first());
    if (!query.exec(QStringLiteral("select phone from customer where cust_name = 'Ali'")) || !query.next())
        return QStringLiteral("<%1>").arg(query.lastError().text());
    return query.value(0).toString();
}
}  // namespace

Q_DECLARE_METATYPE(Replacement)

class ReplacedFileTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    OrderScreenDriver m_driver;

private slots:
    void init()
    {
        TestDatabase::recreate();
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        m_driver.close();
        m_recorder.reset();
    }

    void storesAreRefusedOnceTheFileIsReplaced_data()
    {
        QTest::addColumn<Replacement>("replacement");
        QTest::newRow("removed with its log and index") << Replacement::Removed;
        QTest::newRow("another shop copied in its place") << Replacement::CopiedOver;
        QTest::newRow("a new file moved over it") << Replacement::MovedOver;
    }

    void storesAreRefusedOnceTheFileIsReplaced()
    {
        QFETCH(Replacement, replacement);
        makeOtherShop();
        const QByteArray otherShop = contentOf(otherShopFile());
        m_driver.open();
        QCOMPARE(m_driver.text(QStringLiteral("txtCustName")), QStringLiteral("Ali"));
        // The screen's own writes go in while the file is in its place.
        m_driver.box(QStringLiteral("txtPhone"))->setText(QStringLiteral("222"));
        m_driver.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));

        switch (replacement) {
        case Replacement::Removed:
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QVERIFY(QFile::remove(databaseFile() + suffix));
            break;
        case Replacement::CopiedOver:
            QVERIFY(QFile::remove(databaseFile()));
            QVERIFY(QFile::copy(otherShopFile(), databaseFile()));
            break;
        case Replacement::MovedOver:
            QVERIFY(std::rename(QFile::encodeName(otherShopFile()).constData(),
                                QFile::encodeName(databaseFile()).constData())
                    == 0);
            break;
        }

        // Update twice, then an Add: each refused with the box, the screen
        // as the operator left it.
        m_driver.box(QStringLiteral("txtPhone"))->setText(QStringLiteral("333"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            m_driver.click(QStringLiteral("lblUpdate"));
            QCOMPARE(m_recorder->messages.size(), 1);
            const QString text = m_recorder->messages.first().text;
            QVERIFY2(text.startsWith(QStringLiteral("3049:\r\nThe database file %1 was replaced or removed")
                                         .arg(databaseFile())),
                     qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("nothing was stored")), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("start it again")), qPrintable(text));
            QCOMPARE(m_driver.text(QStringLiteral("txtPhone")), QStringLiteral("333"));
            m_recorder->clear();
        }
        m_driver.click(QStringLiteral("lblAdd"));
        m_driver.fillValidOrder(QStringLiteral("Bilal"));
        m_driver.click(QStringLiteral("lblUpdate"));
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY(m_recorder->messages.first().text.startsWith(QLatin1String("3049:")));
        m_recorder->clear();

        QCOMPARE(phoneAsTheScreenReadsIt(), QStringLiteral("222"));
        const auto nothingWrittenAtThePath = [&] {
            if (replacement == Replacement::Removed)
                QVERIFY(!QFile::exists(databaseFile()));
            else
                QVERIFY(contentOf(databaseFile()) == otherShop);
        };
        nothingWrittenAtThePath();
        m_driver.click(QStringLiteral("lblFirst"));
        QCOMPARE(m_driver.text(QStringLiteral("txtCustName")), QStringLiteral("Ali"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        // Closing the screen writes nothing into the file now at the path either.
        m_driver.close();
        nothingWrittenAtThePath();
    }
};

KELMORA_TEST_MAIN(ReplacedFileTest)
#include "tst_countersreplacedfile.moc"
