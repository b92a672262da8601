#pragma once

#include "columnkind.h"
#include "dataerror.h"
#include "tablerows.h"

#include <QSqlField>
#include <QString>

#include <functional>
#include <vector>

class Connection;

// The columns a copy reads from the source's table and writes to the
// target's: the source's, in its order, each with the kind it is copied as.
// A source column that the target's table lacks would lose its values, and
// is refused.
namespace ColumnPairing {
// The kind a column is copied as, from its field on each side.
using KindOf = std::function<ColumnKind(const QSqlField& source, const QSqlField& target)>;

Result<std::vector<TableRows::Column>> pair(Connection& from, Connection& to, const QString& table,
                                            const KindOf& kindOf);
}  // namespace ColumnPairing
