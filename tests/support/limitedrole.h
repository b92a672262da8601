#pragma once

#include "settings.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QString>

// A role of the PostgreSQL test server's that works on the test database's
// tables and may hold only the given number of connections at once: a busy
// shop's server that refuses the connections beyond. Header only.
class LimitedRole {
public:
    explicit LimitedRole(int connections)
    {
        static bool made = false;
        if (!made) {
            TestDatabase::createServerRole(name(), password());
            made = true;
        }
        TestDatabase::exec(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(name()));
        TestDatabase::exec(
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(name()));
        TestDatabase::exec(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(name()));
        TestDatabase::limitServerRole(name(), connections);
    }
    ~LimitedRole()
    {
        TestDatabase::limitServerRole(name(), -1);
        if (m_readOnly)
            TestDatabase::setServerRoleDefault(name(), QStringLiteral("default_transaction_read_only"), {});
    }
    LimitedRole(const LimitedRole&) = delete;
    LimitedRole& operator=(const LimitedRole&) = delete;

    // Every transaction of the role's sessions begun after this is read-only.
    void makeReadOnly()
    {
        TestDatabase::setServerRoleDefault(name(), QStringLiteral("default_transaction_read_only"), QStringLiteral("on"));
        m_readOnly = true;
    }

    QString roleName() const { return name(); }

    ConnectionSettings settings() const
    {
        ConnectionSettings settings = AppSettings::connection();
        settings.user = name();
        settings.password = password();
        return settings;
    }

private:
    bool m_readOnly = false;

    static QString name() { return QStringLiteral("kelmora_limited_%1").arg(QCoreApplication::applicationPid()); }
    static QString password() { return QStringLiteral("Limited42"); }
};
