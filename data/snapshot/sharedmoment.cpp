/*
 * Passes one snapshot name from the leading connection to the others through a mutex, a condition
 * variable and a countdown. Part's constructor runs join, where the leader exports and offers the
 * name while the others block in await and then import it. Each connection lowers the countdown
 * once, whether it succeeds or fails, and the leading Part's destructor blocks until it reaches
 * zero before rolling back.
 */
#include "sharedmoment.h"

#include "sqlfailure.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

void SharedMoment::offer(std::optional<QString> name)
{
    const std::lock_guard lock(m_mutex);
    m_name = std::move(name);
    m_offered = true;
    // The count started with the leader included, so its offer takes it off: with three
    // connections it goes from 3 to 2, and two calls of taken bring it to 0.
    --m_waiting;
    m_changed.notify_all();
}

std::optional<QString> SharedMoment::await()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_offered; });
    return m_name;
}

void SharedMoment::taken()
{
    const std::lock_guard lock(m_mutex);
    --m_waiting;
    m_changed.notify_all();
}

void SharedMoment::awaitTaken()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting == 0; });
}

Outcome SharedMoment::join(QSqlDatabase& database, const Dialect::SharedSnapshot& shared, bool leads)
{
    bool done = false;
    // A leader that fails offers no name, which wakes the others to fail in turn instead of
    // waiting; done keeps the unsigned count from being lowered twice.
    const auto finish = [&](std::optional<QString> name = std::nullopt) {
        if (done)
            return;
        done = true;
        if (leads)
            offer(std::move(name));
        else
            taken();
    };
    const auto failed = [&](const QSqlQuery& query) {
        finish();
        return Outcome(sqlFailure(query.lastError()));
    };
    QSqlQuery query(database);
    if (!query.exec(shared.sessionSetup))
        return failed(query);
    if (!database.transaction()) {
        finish();
        return sqlFailure(database.lastError());
    }
    if (leads) {
        if (!query.exec(shared.exportStatement) || !query.next())
            return failed(query);
        const QString name = query.value(0).toString();
        query.finish();
        finish(name);
        return {};
    }
    const std::optional<QString> name = await();
    // The name is the engine's; it is checked all the same before it goes into a statement.
    static const QRegularExpression snapshotName(QStringLiteral("^[0-9A-Fa-f-]+$"));
    if (!name || !snapshotName.match(*name).hasMatch()) {
        finish();
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The table's first range could not share its moment.")};
    }
    if (!query.exec(shared.importStatement.arg(*name)))
        return failed(query);
    query.finish();
    // Counted only once the import has run, since the leader may end its transaction as soon as
    // the count is zero.
    finish();
    return {};
}

SharedMoment::Part::Part(SharedMoment* moment, QSqlDatabase& database, bool opened,
                         const std::optional<Dialect::SharedSnapshot>& shared, bool leads)
    : m_moment(moment && shared ? moment : nullptr), m_database(database), m_opened(opened), m_leads(opened && leads)
{
    if (!m_moment)
        return;
    if (m_opened)
        m_joined = m_moment->join(m_database, *shared, m_leads);
    else
        m_moment->giveUp();
}

SharedMoment::Part::~Part()
{
    if (!m_moment)
        return;
    if (m_leads)
        m_moment->awaitTaken();
    if (m_opened)
        m_database.rollback();
}
