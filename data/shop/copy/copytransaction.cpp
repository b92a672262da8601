#include "copytransaction.h"

#include "dialect.h"

#include <QSqlDatabase>

CopyTransaction::CopyTransaction(Connection& target)
{
    // The target's own connection text with the options that make it stream:
    // reading a copied table back whole through the driver would hold all of
    // it in memory. The file the target's connection opened is checked here,
    // since a connection opened from a data source's text knows no file.
    if (const Outcome inPlace = target.checkDatabaseFile(); !inPlace.ok()) {
        m_error = inPlace.error();
        return;
    }
    QString text = target.database().databaseName();
    if (const QString streaming = target.dialect().readPlan().streamingOptions; !streaming.isEmpty())
        text += QLatin1Char(';') + streaming;
    if (const Outcome opened = m_connection.openDriverText(text); !opened.ok()) {
        m_error = opened.error();
        return;
    }
    m_transaction = std::make_unique<TransactionGuard>(m_connection);
    if (!m_transaction->begun())
        m_error = m_transaction->error();
}

Outcome CopyTransaction::begun() const
{
    if (m_transaction && m_transaction->begun())
        return {};
    return m_error;
}

Outcome CopyTransaction::commit()
{
    if (const Outcome ready = begun(); !ready.ok())
        return ready;
    return m_transaction->commit();
}

bool CopyTransaction::answerLost() const
{
    return m_transaction && m_transaction->answerLost();
}
