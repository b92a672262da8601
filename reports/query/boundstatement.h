#pragma once

#include <QString>
#include <QVariantList>

// A statement ready to run: SQL text with "?" markers and their values.
struct BoundStatement {
    QString sql;
    QVariantList binds;
    QString table;  // the table the statement reads from
};
