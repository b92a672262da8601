/*
 * Reads, checks and writes the settings that the counters of a shop share, kept as rows of a name
 * and a value. read() starts from an object that holds the settings file's details and the
 * computer's time zone, then copies the rows into m_stored. It parses time zone and rounding at
 * once and fails on one it cannot read; receipt details, payment methods and reading connections
 * are worked out from m_stored at each call. write() puts every value through check() before it
 * opens its transaction. check() and read() use the same parsing helpers.
 */
#include "shopsettings.h"

#include "connection.h"
#include "schemasteps.h"
#include "sqlfailure.h"
#include "transactionguard.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The arg() with several texts fills all places in one pass, so a %1 inside the stored value stays
// as it is. The option is the name with dashes: time_zone becomes --time-zone.
DataError unreadable(const QString& name, const QString& value, const QString& what)
{
    return DataError{ErrorNumber::TypeMismatch,
                     QStringLiteral("The shop's setting %1 holds \"%2\", which is not %3. Set it with: kelmora-admin "
                                    "shop --%4 VALUE")
                         .arg(name, value, what, QString(name).replace(QLatin1Char('_'), QLatin1Char('-')))};
}

DataError refused(const QString& why)
{
    return DataError{ErrorNumber::InvalidArgument, why};
}

// Matches exactly what roundingText() gives, case included: "rupee" is found, "Rupee" is not. A
// new rounding has to join this list and roundingText(), which gives "paisa" for whatever is not
// Rupee.
std::optional<ChargeRounding> roundingFrom(const QString& text)
{
    for (ChargeRounding rounding : {ChargeRounding::Paisa, ChargeRounding::Rupee}) {
        if (text == ShopSettings::roundingText(rounding))
            return rounding;
    }
    return std::nullopt;
}

// An IANA id of the time zone database. Qt's list of ids leaves out some
// that a system clock keeps (Etc/UTC), and Qt makes a zone of any text that
// reads as a POSIX rule ("Karachi" would be UTC under another name), so the
// database's own file decides what the list does not hold.
bool knownZone(const QString& id)
{
    if (id.isEmpty() || !QTimeZone(id.toUtf8()).isValid())
        return false;
    if (QTimeZone::isTimeZoneIdAvailable(id.toUtf8()))
        return true;
    // Etc/UTC is found here as a file of that path below the folder, while "Karachi" has none. An
    // id with ".." is refused, or the path could climb out of the folder.
    const QString folder = qEnvironmentVariable("TZDIR", QStringLiteral("/usr/share/zoneinfo"));
    return !id.contains(QLatin1String("..")) && QFileInfo(folder + QLatin1Char('/') + id).isFile();
}

// Blanks around the number are dropped: " 4 " gives 4, while "0", "17" and "4.5" give nothing.
std::optional<int> readingConnectionsFrom(const QString& text)
{
    bool ok = false;
    const int connections = text.trimmed().toInt(&ok);
    if (!ok || connections < 1 || connections > ShopSettings::MostReadingConnections)
        return std::nullopt;
    return connections;
}

DataError readingConnectionsRefused(const QString& value)
{
    // The value goes in last, so a %1 typed in it is not taken for a place to fill.
    return DataError{ErrorNumber::InvalidArgument,
                     QStringLiteral("The reading connections are a whole number from 1 to %1, not \"%2\".")
                         .arg(ShopSettings::MostReadingConnections)
                         .arg(value)};
}

// The detail of a receipt that the setting of that name holds, if any.
QString* detailOf(ShopDetails& details, const QString& name)
{
    // The result points into the caller's object and lasts no longer than it does. check() and
    // details() both go by this list, so a new receipt detail joins it once for the two.
    if (name == QLatin1String(ShopSettings::NameKey))
        return &details.name;
    if (name == QLatin1String(ShopSettings::AddressKey))
        return &details.address;
    if (name == QLatin1String(ShopSettings::PhoneKey))
        return &details.phone;
    if (name == QLatin1String(ShopSettings::ReceiptFooterKey))
        return &details.receiptFooter;
    return nullptr;
}
}  // namespace

ShopSettings::ShopSettings() : m_fileDetails(AppSettings::shopDetails()), m_timeZone(QTimeZone::systemTimeZone()) {}

QString ShopSettings::roundingText(ChargeRounding rounding)
{
    return rounding == ChargeRounding::Rupee ? QStringLiteral("rupee") : QStringLiteral("paisa");
}

Result<bool> ShopSettings::isInstalled(Connection& connection)
{
    // Read afresh: another counter may have added it since this connection opened.
    // The database's last error may be an earlier statement's (a listing
    // that succeeds does not clear it), so it says nothing here: a
    // connection that fails meets its error in the statements that follow.
    const QStringList present = connection.database().tables();
    // Compared without case, since an engine may give the name back in capitals.
    return present.contains(QLatin1String(Table), Qt::CaseInsensitive);
}

Outcome ShopSettings::install(Connection& connection)
{
    for (const QString& statement : SchemaSteps::statements(SchemaSteps::ShopSettings, connection.dialect())) {
        QSqlQuery query(connection.database());
        if (!query.exec(statement))
            return sqlFailure(query.lastError());
    }
    return {};
}

Result<ShopSettings> ShopSettings::read(Connection& connection)
{
    const Result<bool> installed = isInstalled(connection);
    if (!installed.ok())
        return installed.error();
    ShopSettings settings;
    if (!installed.value())
        return settings;
    settings.m_fromDatabase = true;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select name, value from shop_setting")))
        return sqlFailure(query.lastError());
    // Names are trimmed, values kept as stored. Where a name has two rows, insert() replaces the
    // first, so the row read last counts.
    while (query.next()) {
        // A Null value is a setting not given.
        if (!query.value(1).isNull())
            settings.m_stored.insert(query.value(0).toString().trimmed(), query.value(1).toString());
    }
    // next() is false at the end and on a failure alike; without this test a list cut short would
    // pass for the whole.
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());

    // An unknown zone fails the read: falling back to the computer's own would let two counters
    // count different days. The message shows the value untrimmed, as stored.
    if (const auto zone = settings.m_stored.constFind(QLatin1String(TimeZoneKey)); zone != settings.m_stored.cend()) {
        const QString id = zone->trimmed();
        if (!knownZone(id))
            return unreadable(QLatin1String(TimeZoneKey), *zone, QStringLiteral("a time zone (such as Asia/Karachi)"));
        settings.m_timeZone = QTimeZone(id.toUtf8());
    }
    if (const auto rounding = settings.m_stored.constFind(QLatin1String(RoundingKey)); rounding != settings.m_stored.cend()) {
        const std::optional<ChargeRounding> read = roundingFrom(rounding->trimmed());
        if (!read)
            return unreadable(QLatin1String(RoundingKey), *rounding, QStringLiteral("paisa or rupee"));
        settings.m_rounding = *read;
    }
    return settings;
}

int ShopSettings::readingConnections() const
{
    // A stored "8" gives 8; "20", above the most allowed, gives the default 4 and no error.
    const auto stored = m_stored.constFind(QLatin1String(ReadingConnectionsKey));
    return stored == m_stored.cend() ? DefaultReadingConnections
                                     : readingConnectionsFrom(*stored).value_or(DefaultReadingConnections);
}

// A counter opening a screen reads the setting before each whole table it
// reads: another counter's setting takes effect at the next read.
int ShopSettings::readingConnections(Connection& connection)
{
    const Result<bool> installed = isInstalled(connection);
    if (!installed.ok() || !installed.value())
        return DefaultReadingConnections;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select value from shop_setting where name = ?"));
    query.addBindValue(QLatin1String(ReadingConnectionsKey));
    // A failed statement, a missing row and a Null all end in the default, so the caller learns of
    // no error.
    if (!query.exec() || !query.next() || query.value(0).isNull())
        return DefaultReadingConnections;
    return readingConnectionsFrom(query.value(0).toString()).value_or(DefaultReadingConnections);
}

Outcome ShopSettings::check(const QString& name, const QString& value)
{
    // A name this class does not know passes too, with only its value's length checked at the end.
    if (name.trimmed().isEmpty() || name.size() > 40)
        return refused(QStringLiteral("A shop's setting needs a name of 1 to 40 characters."));
    ShopDetails details;
    // The value goes into a fresh ShopDetails, whose own check decides; the length limit at the
    // end is not reached for these names.
    if (QString* detail = detailOf(details, name)) {
        *detail = value;
        return details.check();
    }
    if (name == QLatin1String(TimeZoneKey) && !knownZone(value))
        return refused(QStringLiteral("\"%1\" is not a time zone this computer knows; give one such as Asia/Karachi "
                                      "or Europe/London.")
                           .arg(value));
    // Judged untrimmed, so more strictly than in read(): " rupee" is refused here, though read()
    // would take it.
    if (name == QLatin1String(RoundingKey) && !roundingFrom(value))
        return refused(QStringLiteral("The rounding is paisa or rupee, not \"%1\".").arg(value));
    if (name == QLatin1String(ReadingConnectionsKey) && !readingConnectionsFrom(value))
        return readingConnectionsRefused(value);
    if (value.size() > MaxValueLength)
        return refused(QStringLiteral("The shop's setting %1 holds at most %2 characters.").arg(name).arg(MaxValueLength));
    return {};
}

Outcome ShopSettings::write(Connection& connection, const QList<std::pair<QString, QString>>& values)
{
    // All values are checked before anything is written, so one bad value leaves the table
    // untouched.
    for (const auto& [name, value] : values) {
        if (const Outcome checked = check(name, value); !checked.ok())
            return checked;
    }
    const Result<bool> installed = isInstalled(connection);
    if (!installed.ok())
        return installed.error();
    if (!installed.value())
        return refused(QStringLiteral("This shop's database has no table for the shop's settings yet. To add it, "
                                      "run: kelmora-admin upgrade"));
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    // The delete has to come first, or it would take the new row with it. It removes every row of
    // the name, and finding none is no failure. A name given twice ends with its last value.
    for (const auto& [name, value] : values) {
        // Replaced rather than updated: a shop's table may lack the key that
        // would make an upsert possible.
        QSqlQuery remove(connection.database());
        if (!remove.prepare(QStringLiteral("delete from shop_setting where name = ?")))
            return sqlFailure(remove.lastError());
        remove.addBindValue(name);
        if (!remove.exec())
            return sqlFailure(remove.lastError());
        QSqlQuery insert(connection.database());
        if (!insert.prepare(QStringLiteral("insert into shop_setting (name, value) values (?, ?)")))
            return sqlFailure(insert.lastError());
        insert.addBindValue(name);
        insert.addBindValue(value);
        if (!insert.exec())
            return sqlFailure(insert.lastError());
    }
    // Every return in the loop above leaves before this commit.
    return transaction.commit();
}

// Lays the stored details over a copy of the file's. A detail without a row, or with a Null, keeps
// the file's value; a stored empty text replaces it.
ShopDetails ShopSettings::details() const
{
    ShopDetails details = m_fileDetails;
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it) {
        if (QString* detail = detailOf(details, it.key()))
            *detail = it.value();
    }
    return details;
}

// The default steps in only when the name is absent: a stored " , " gives an empty list. "cash,
// card,,cheque" gives cash, card and cheque.
QStringList ShopSettings::paymentMethods() const
{
    const QString stored = m_stored.value(QLatin1String(PaymentMethodsKey), QLatin1String(DefaultPaymentMethods));
    QStringList methods;
    for (const QString& method : stored.split(QLatin1Char(','))) {
        if (!method.trimmed().isEmpty())
            methods << method.trimmed();
    }
    return methods;
}

// In Asia/Karachi (UTC+5), 20:30 UTC on the 1st is 01:30 on the 2nd, so that moment belongs to the
// 2nd.
QDate ShopSettings::dayOf(const QDateTime& moment) const
{
    return shopTime(moment).date();
}

// The second moment is already outside the day: compare with >= first and < second, or midnight
// counts in two days. It is the next date's own start, not 24 hours later, because a day on which
// the clocks change is longer or shorter. In Asia/Karachi the 2nd runs from 19:00 UTC on the 1st
// to 19:00 UTC on the 2nd.
std::pair<QDateTime, QDateTime> ShopSettings::dayBounds(const QDate& day) const
{
    return {day.startOfDay(m_timeZone).toUTC(), day.addDays(1).startOfDay(m_timeZone).toUTC()};
}
