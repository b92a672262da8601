#pragma once

#include "connection.h"
#include "dataerror.h"
#include "passwordcolumn.h"
#include "recordset.h"
#include "settings.h"

#include <QString>

#include <optional>

// The shop's single password: the first row of the security table, read
// through a connection and record set of its own that live as long as this
// object (one button press of the log-on or the change of password).
class ShopPassword {
public:
    static constexpr const char* Statement = "Select * from security";
    static constexpr const char* Column = PasswordColumn::Column;

    // Connects and moves to the first row; an empty table is a failure.
    Outcome open(const ConnectionSettings& settings);
    void close();

    // Whether the typed password (trimmed by the caller) is the shop's.
    bool matches(const QString& typed) const;
    // The stored value holds a password in clear (a database made before
    // passwords were hashed).
    bool isPlainText() const;
    // Stores the salted hash of a new password in the first row; refused,
    // with nothing written, when the column is too narrow for the hash.
    Outcome store(const QString& newPassword);

private:
    Connection m_connection;
    RecordSet m_recordSet;
    std::optional<QString> m_stored;
};
