#include "connection.h"

#include "connectionname.h"
#include "connectiontext.h"
#include "datasourceregistry.h"
#include "dialect.h"
#include "secrettext.h"
#include "driverlogs.h"
#include "nothingstored.h"
#include "sqlfailure.h"
#include "sqliteextensionguard.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace {
// A server that could not be reached is named, above the driver's text.
DataError unreachable(DataError failure, const QString& dataSource)
{
    if (!NothingStored::tellsUnreachable(failure.description))
        return failure;
    const QString host = DataSourceRegistry::value(dataSource, QStringLiteral("Servername"));
    const QString port = DataSourceRegistry::value(dataSource, QStringLiteral("Port"));
    failure.headline = QStringLiteral("The shop's database server %1 (data source %2) cannot be reached.")
                           .arg(port.isEmpty() ? host : host + QLatin1Char(':') + port, dataSource);
    return failure;
}
}  // namespace

// The dialect is set before the first open and outlives close(), so engine() and dialect() can be
// called on a closed connection.
Connection::Connection() : m_dialect(Dialect::forEngine(Engine::SQLite)) {}

Connection::~Connection()
{
    close();
}

Outcome Connection::open(const ConnectionSettings& settings)
{
    close();
    const bool embedded = DataSourceRegistry::driverEngine(settings.dataSourceName) == Engine::SQLite;
    Result<QString> text = ConnectionText::driverText(settings, !embedded);
    if (!text.ok())
        return text.error();
    const QString databaseFile =
        embedded ? DataSourceRegistry::value(settings.dataSourceName, QStringLiteral("Database")) : QString();
    if (!embedded) {
        DriverLogs::keepOff(DataSourceRegistry::value(settings.dataSourceName, QStringLiteral("Driver")));
        // The data source's own libpq options come last, so that what it
        // sets itself (target_session_attrs, a timeout of its own) stands.
        const QString own = DataSourceRegistry::value(settings.dataSourceName, QStringLiteral("pqopt"));
        text.value() += QStringLiteral(";pqopt=")
                        + ConnectionText::attributeValue(
                            (AppSettings::serverTimeouts().libpqOptions() + QLatin1Char(' ') + own).trimmed());
    }
    Outcome opened = openWith(text.value(), ConnectionText::dataSourceText(settings), databaseFile);
    if (!opened.ok() && !embedded)
        opened = unreachable(opened.error(), settings.dataSourceName);
    // Qt's database object keeps the text for opening again; this copy goes.
    SecretText::wipe(text.value());
    m_reopenable = opened.ok();
    return opened;
}

// The SQLite driver's text names the file as "Database=" up to the next ";".
Outcome Connection::openDriverText(const QString& driverConnectionText)
{
    close();
    static const QRegularExpression embeddedFile(QStringLiteral("DRIVER=\\{?[^;]*SQLite[^;]*;(?:.*;)?Database=([^;]*)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch file = embeddedFile.match(driverConnectionText);
    static const QRegularExpression driver(QStringLiteral("(?:^|;)DRIVER=\\{?([^;}]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    DriverLogs::keepOff(driver.match(driverConnectionText).captured(1));
    return openWith(driverConnectionText, driverConnectionText, file.hasMatch() ? file.captured(1) : QString());
}

// The file's identity is taken as soon as the driver has opened it.
Outcome Connection::openWith(const QString& driverText, const QString& connectionText, const QString& databaseFile)
{
    SqliteExtensionGuard::install();
    m_name = ConnectionName::unique(QLatin1StringView("connection"));
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    m_database.setDatabaseName(driverText);
    if (!m_database.open()) {
        const DataError error = sqlFailure(m_database.lastError());
        close();
        return error;
    }
    m_file = DatabaseFileIdentity::of(databaseFile);
    m_connectionText = connectionText;
    m_suspect = false;
    std::unique_ptr<Dialect> dialect = Dialect::forDatabase(m_database);
    // Kept when the engine stays, as on a reopen: callers may hold it.
    if (m_dialect->engine() != dialect->engine())
        m_dialect = std::move(dialect);
    return {};
}

void Connection::close()
{
    m_reopenable = false;
    m_file.reset();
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

Outcome Connection::checkDatabaseFile() const
{
    return m_file ? m_file->stillInPlace() : Outcome();
}

void Connection::suspectLost()
{
    m_suspect = true;
}

bool Connection::answers()
{
    if (!isOpen())
        return false;
    QSqlQuery probe(m_database);
    return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
}

Outcome Connection::makeUsable()
{
    if (!m_suspect)
        return {};
    if (answers()) {
        m_suspect = false;
        return {};
    }
    // Only a connection opened from the settings knows how to open again.
    if (!m_reopenable)
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The connection to the database was lost.")};
    // Opened again under its own name with the connection text Qt keeps,
    // which a failed attempt leaves in place for the next one.
    m_database.close();
    if (!m_database.open())
        return sqlFailure(m_database.lastError());
    m_suspect = false;
    return {};
}
