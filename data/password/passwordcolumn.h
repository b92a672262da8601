#pragma once

#include "dataerror.h"

#include <QString>

class Connection;

// The width of the column that keeps the shop password, as the database
// declares it, against the length of the hashes the program stores there. A
// shop database made for passwords in clear may declare it as narrow as the
// log-on box (12), too narrow for a hash on an engine that enforces widths.
struct PasswordColumnWidth {
    QString column;        // as the database names it
    int declared = 0;      // 0 when the database declares no width
    int needed = 0;        // the length of a stored hash
    bool enforced = true;  // whether the engine refuses longer texts

    bool tooNarrow() const { return enforced && declared > 0 && declared < needed; }
    // One line for people, such as "security.password: declared width 12; a
    // stored password needs 97 characters".
    QString description() const;
};

namespace PasswordColumn {
constexpr const char* Table = "security";
constexpr const char* Column = "password";
// What widen() declares instead.
constexpr int WidenedWidth = 255;

// Fails when the table or the column does not exist.
Result<PasswordColumnWidth> read(Connection& connection);

// The refusal to store a hash in a column too narrow for it.
DataError tooNarrowError(const PasswordColumnWidth& width);

// Declares the column WidenedWidth wide, keeping its values; one transaction.
Outcome widen(Connection& connection);
}  // namespace PasswordColumn
