/*
 * Reads the shop's password from the first row of its table, checks typed passwords against it and
 * replaces it with a new hash. open() must succeed before store(), which writes to the row that
 * open() moved to. m_stored holds the value as read or last written, so matches() and
 * isPlainText() need no further query.
 */
#include "shoppassword.h"

#include "passwordcolumn.h"
#include "passwordhash.h"
#include "schemaversion.h"

Outcome ShopPassword::open(const ConnectionSettings& settings)
{
    // Clears m_stored too, so after a failed open() nothing matches, not even the password of an
    // earlier one.
    close();
    if (const Outcome connected = m_connection.open(settings); !connected.ok())
        return connected;
    // A newer program may keep what this one would misread or overwrite.
    if (const Outcome known = SchemaVersion::refuseNewer(m_connection); !known.ok())
        return known;
    if (const Outcome opened = m_recordSet.open(QLatin1String(Statement), m_connection); !opened.ok())
        return opened;
    if (const Outcome first = m_recordSet.moveFirst(); !first.ok())
        return first;
    const Result<FieldValue> value = m_recordSet.field(QLatin1String(Column));
    if (!value.ok())
        return value.error();
    // A Null password leaves m_stored empty: open() still succeeds, but matches() is false for
    // whatever is typed.
    if (!value.value().isNull())
        m_stored = value.value().toTextOrEmpty();
    return {};
}

void ShopPassword::close()
{
    m_recordSet.close();
    m_connection.close();
    m_stored.reset();
}

bool ShopPassword::matches(const QString& typed) const
{
    return PasswordHash::matches(m_stored, typed);
}

bool ShopPassword::isPlainText() const
{
    return m_stored && !PasswordHash::isHash(*m_stored);
}

Outcome ShopPassword::store(const QString& newPassword)
{
    // A column too narrow for the hash gets a message that says what to do,
    // not the driver's refusal of a long value.
    const Result<PasswordColumnWidth> width = PasswordColumn::read(m_connection);
    if (!width.ok())
        return width.error();
    if (width.value().tooNarrow())
        return PasswordColumn::tooNarrowError(width.value());
    const std::optional<QString> hashed = PasswordHash::hash(newPassword);
    if (!hashed)
        return DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The password could not be hashed.")};
    if (const Outcome written = m_recordSet.setField(QLatin1String(Column), *hashed); !written.ok())
        return written;
    if (const Outcome stored = m_recordSet.update(); !stored.ok())
        return stored;
    // Set only once update() has succeeded, so after a failure matches() still goes by the old
    // password.
    m_stored = *hashed;
    return {};
}
