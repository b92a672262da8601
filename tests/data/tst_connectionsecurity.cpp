// Whether a connection's traffic is encrypted, as the check reports it.

#include "connection.h"
#include "connectionsecurity.h"
#include "settings.h"
#include "testdatabase.h"

#include <QTest>

class ConnectionSecurityTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestDatabase::recreate(); }

    // The test server offers no TLS, so its connection under "prefer" is
    // plain, and says so; the embedded database has no network to encrypt.
    void connectionSaysWhetherItIsEncrypted()
    {
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        const Result<std::optional<bool>> encrypted = ConnectionSecurity::encrypted(connection);
        KELMORA_VERIFY_OK(encrypted);
        if (TestDatabase::engine() == Engine::SQLite)
            QVERIFY(!encrypted.value().has_value());
        else
            QCOMPARE(encrypted.value(), std::optional<bool>(false));
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(ConnectionSecurityTest)
#include "tst_connectionsecurity.moc"
