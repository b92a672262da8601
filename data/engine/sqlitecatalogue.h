#pragma once

#include "columncatalogue.h"

class Dialect;

// SQLite keeps a value by the affinity its declared type gives the column
// (the rules of its documentation, in their order), and its ODBC driver
// reads the value back by the declared type's name.
class SqliteCatalogue final : public ColumnCatalogue {
public:
    // The dialect whose declared types the remedies name.
    explicit SqliteCatalogue(const Dialect& dialect) : m_dialect(dialect) {}

    Result<QList<ColumnFacts>> columns(Connection& connection, const QString& table) const override;
    Result<qint64> nextNumber(Connection& connection, const QString& sequence) const override;

    QString numberingRemedy(const QString& table, const QString& column, bool makeKey = false) const override;
    QString sequenceRemedy(const QString& table, const QString& column) const override;
    QString notNullRemedy(const QString& table, const QString& column) const override;
    QString keyRemedy(const QString& table, const QString& column) const override;
    QString typeRemedy(const QString& table, const QStringList& columns, ColumnKind kind) const override;

private:
    const Dialect& m_dialect;
};
