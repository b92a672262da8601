#include "connection.h"

#include "datasourceregistry.h"
#include "dialect.h"
#include "sqlfailure.h"

#include <QAtomicInteger>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kelmora-%1").arg(++counter);
}

DataError refused(const QString& why)
{
    return DataError{ErrorNumber::InvalidArgument, why};
}

// The text handed to QODBC, whose open() reads it as a data source name and
// puts "DSN=" in front, unless it holds "DRIVER=" or "SERVER=" (then it is
// taken as a whole connection text) or ".dsn" (then it names a file data
// source); QODBC itself adds the user and password unquoted, so they are
// written here instead, each as a value the driver cannot read as further
// attributes. psqlODBC reads a password in braces but takes braces around a
// user name as part of the name; the SQLite driver reads no braces at all
// and cuts every value at the first ";".
Result<QString> driverConnectionText(const ConnectionSettings& settings)
{
    static const QRegularExpression notInDataSourceName(QStringLiteral("[\\[\\]{}(),;?*=!@\\\\]"));
    static const QRegularExpression notInUserName(QStringLiteral("[;{}]"));
    const QString& name = settings.dataSourceName;
    if (name.contains(notInDataSourceName))
        return refused(QStringLiteral("The data source name \"%1\" in the settings holds a character that ODBC does "
                                      "not allow in a data source name: []{}(),;?*=!@\\.")
                           .arg(name));
    if (settings.user.contains(notInUserName))
        return refused(QStringLiteral("The user name in the settings holds \";\", \"{\" or \"}\", which the "
                                      "database driver cannot take as part of a user name."));
    const bool driverReadsBraces = DataSourceRegistry::driverEngine(name) != Engine::SQLite;
    if (!driverReadsBraces && settings.password.contains(QLatin1Char(';')))
        return refused(QStringLiteral("The password in the settings holds \";\", which the driver of the data source "
                                      "\"%1\" cannot take as part of a password. Choose a password without it.")
                           .arg(name));
    QString attributes;
    if (!settings.user.isEmpty())
        attributes += QStringLiteral(";UID=") + settings.user;
    if (!settings.password.isEmpty())
        attributes += QStringLiteral(";PWD=") + ConnectionSettings::attributeValue(settings.password);
    if (attributes.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return refused(QStringLiteral("The user name or password in the settings holds \".dsn\", which Qt's ODBC "
                                      "driver would read as the name of a data source file."));
    const QString text = name + attributes;
    static const QRegularExpression wholeText(QStringLiteral("DRIVER=|SERVER="),
                                              QRegularExpression::CaseInsensitiveOption);
    return text.contains(wholeText) ? QStringLiteral("DSN=") + text : text;
}
}  // namespace

Connection::Connection() : m_dialect(Dialect::forEngine(Engine::SQLite)) {}

Connection::~Connection()
{
    close();
}

Outcome Connection::open(const ConnectionSettings& settings)
{
    close();
    const Result<QString> text = driverConnectionText(settings);
    if (!text.ok())
        return text.error();
    const Outcome opened = openWith(text.value(), settings.connectionText());
    if (opened.ok())
        m_settings = settings;
    return opened;
}

Outcome Connection::openDriverText(const QString& driverConnectionText)
{
    close();
    return openWith(driverConnectionText, driverConnectionText);
}

Outcome Connection::openWith(const QString& driverText, const QString& connectionText)
{
    m_name = uniqueConnectionName();
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    m_database.setDatabaseName(driverText);
    if (!m_database.open()) {
        const DataError error = sqlFailure(m_database.lastError());
        close();
        return error;
    }
    m_connectionText = connectionText;
    m_suspect = false;
    const bool postgres = m_database.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    const Engine engine = postgres ? Engine::PostgreSQL : Engine::SQLite;
    // Kept when the engine stays, as on a reopen: callers may hold it.
    if (m_dialect->engine() != engine)
        m_dialect = Dialect::forEngine(engine);
    return {};
}

void Connection::close()
{
    m_settings.reset();
    m_suspect = false;
    if (m_name.isEmpty())
        return;
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_connectionText.clear();
}

bool Connection::isOpen() const
{
    return !m_name.isEmpty() && m_database.isOpen();
}

QString Connection::connectionText() const
{
    return m_connectionText;
}

Engine Connection::engine() const
{
    return m_dialect->engine();
}

const Dialect& Connection::dialect() const
{
    return *m_dialect;
}

QSqlDatabase& Connection::database()
{
    return m_database;
}

void Connection::suspectLost()
{
    m_suspect = true;
}

Outcome Connection::makeUsable()
{
    if (!m_suspect)
        return {};
    if (isOpen()) {
        QSqlQuery probe(m_database);
        if (probe.exec(QStringLiteral("SELECT 1")) && probe.next()) {
            m_suspect = false;
            return {};
        }
    }
    // Only a connection opened from the settings knows how to open again.
    if (!m_settings)
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The connection to the database was lost.")};
    const ConnectionSettings settings = *m_settings;
    const Outcome opened = open(settings);
    if (!opened.ok()) {
        // Tried again at the next write, when the server may be back.
        m_settings = settings;
        m_suspect = true;
    }
    return opened;
}
