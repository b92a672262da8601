/*
 * Makes one connection attempt per psqlODBC driver name, with the logs off, and remembers the name
 * for the life of the process.
 */
#include "driverlogs.h"

#include "connectionname.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDatabase>

namespace {
bool isPsqlOdbc(const QString& driver)
{
    return driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)
           || driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}
}  // namespace

void DriverLogs::keepOff(const QString& driver)
{
    if (!isPsqlOdbc(driver))
        return;
    static QMutex mutex;
    static QSet<QString> kept;
    // Held until the function returns, so a second thread asking for the same driver waits until
    // the attempt is over.
    const QMutexLocker lock(&mutex);
    if (kept.contains(driver))
        return;
    kept.insert(driver);
    const QString name = ConnectionName::unique(QLatin1StringView("driverlogs"));
    {
        // The inner block destroys this handle before removeDatabase(), which needs that no
        // QSqlDatabase still refers to the connection.
        QSqlDatabase attempt = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        // A socket folder that does not exist fails at once, without the
        // network, after the driver has read the text.
        attempt.setDatabaseName(QStringLiteral("DRIVER={%1};Servername=/nonexistent/kelmora;Port=1;"
                                               "Database=none;CommLog=0;Debug=0")
                                    .arg(driver));
        attempt.open();
    }
    QSqlDatabase::removeDatabase(name);
}
