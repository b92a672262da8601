#pragma once

#include "columncatalogue.h"

class Dialect;

// PostgreSQL keeps every value as its column's type and refuses what does
// not convert; whole-number types round what has decimals.
class PostgresCatalogue final : public ColumnCatalogue {
public:
    // The dialect whose declared types and sequence statement the remedies
    // name.
    explicit PostgresCatalogue(const Dialect& dialect) : m_dialect(dialect) {}

    Result<QList<ColumnFacts>> columns(Connection& connection, const QString& table) const override;
    Result<qint64> nextNumber(Connection& connection, const QString& sequence) const override;

    QString numberingRemedy(const QString& table, const QString& column, bool makeKey = false) const override;
    QString sequenceRemedy(const QString& table, const QString& column) const override;
    QString notNullRemedy(const QString& table, const QString& column) const override;
    QString keyRemedy(const QString& table, const QString& column) const override;
    QString typeRemedy(const QString& table, const QStringList& columns, ColumnKind kind) const override;

private:
    QString sequenceStatement(const QString& table, const QString& column) const;

    const Dialect& m_dialect;
};
