#pragma once

#include "dataerror.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class Dialect;

// What the engines' dialects share, and how Dialect makes each.
namespace DialectParts {
// The first column of every row of a statement with one bound value.
Result<QStringList> firstColumnOf(QSqlDatabase& database, const QString& statement, const QString& bound);
// Whether any row of a statement's result holds a text in the given column
// that the test accepts.
Result<bool> anyRowOf(QSqlDatabase& database, const QString& statement, const QVariantList& binds, int column,
                      const std::function<bool(const QString&)>& accepted);
// A column of the kind as both engines declare it, but for the two types
// they name differently.
QString commonType(ColumnKind kind, const char* real, const char* text);

std::unique_ptr<Dialect> sqlite();
std::unique_ptr<Dialect> postgres();
}  // namespace DialectParts
