/*
 * Reads and writes the program's INI file, and keeps the values taken from it in order. Each call
 * makes its own QSettings on the path filePath() gives at that moment. Readers fall back to
 * defaults, while writers set their keys and then sync; those that end in synced() report a file
 * that did not take them, and the two store calls do not. Passwords are wiped as their holders let
 * go of them. The one shared state is a flag that changes the default statement timeout.
 */
#include "settings.h"

#include "secrettext.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {
// The part before the slash is the INI section, so this is data_source under [connection].
// Changing a key leaves values already stored under the old one unread.
constexpr const char* DataSourceKey = "connection/data_source";
constexpr const char* UserKey = "connection/user";
constexpr const char* PasswordKey = "connection/password";
constexpr const char* ReadingDataSourceKey = "connection/reading_data_source";
constexpr const char* WebAddressKey = "shop/web_address";
constexpr const char* ShopNameKey = "shop/name";
constexpr const char* ShopAddressKey = "shop/address";
constexpr const char* ShopPhoneKey = "shop/phone";
constexpr const char* ReceiptFooterKey = "shop/receipt_footer";

// A value of at least one second; anything else takes the default.
int secondsOf(const QSettings& settings, const char* key, int fallback)
{
    // A missing key or text such as "abc" clears ok, and "0" or "-5" fails the range test; all of
    // them give the fallback. The fallback itself is not tested, so a caller may pass 0.
    bool ok = false;
    const int seconds = settings.value(QLatin1String(key)).toInt(&ok);
    return ok && seconds > 0 ? seconds : fallback;
}

QSettings openSettings()
{
    // QSettings cannot be copied or moved; returning it works because the object is built directly
    // in the caller's variable.
    return QSettings(AppSettings::filePath(), QSettings::IniFormat);
}

// Sets the values in memory only; the caller has to sync. Other keys are left as they are.
void setConnection(QSettings& settings, const ConnectionSettings& connectionSettings)
{
    settings.setValue(DataSourceKey, connectionSettings.dataSourceName);
    settings.setValue(UserKey, connectionSettings.user);
    settings.setValue(PasswordKey, connectionSettings.password);
}

Outcome checkLine(const char* what, const QString& value)
{
    const bool control = std::any_of(value.begin(), value.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    // The size counts UTF-16 units: 80 pass and 81 do not, and a character outside the basic
    // plane, such as an emoji, counts as two. An empty value passes.
    if (control || value.size() > ShopDetails::MaxLength)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The shop's %1 must be one line of at most %2 characters.")
                             .arg(QLatin1String(what))
                             .arg(ShopDetails::MaxLength)};
    return {};
}
}  // namespace

ConnectionSettings& ConnectionSettings::operator=(const ConnectionSettings& other)
{
    // Without this test, assigning an object to itself would wipe the very password it is about to
    // copy.
    if (this != &other) {
        dataSourceName = other.dataSourceName;
        user = other.user;
        // The wipe has to come before the assignment, after which the old characters can no longer
        // be reached from here.
        SecretText::wipe(password);
        password = other.password;
    }
    return *this;
}

ConnectionSettings& ConnectionSettings::operator=(ConnectionSettings&& other) noexcept
{
    if (this != &other) {
        dataSourceName = std::move(other.dataSourceName);
        user = std::move(other.user);
        SecretText::wipe(password);
        password = std::move(other.password);
    }
    return *this;
}

ConnectionSettings::~ConnectionSettings()
{
    SecretText::wipe(password);
}

Outcome ShopDetails::check() const
{
    // Pointers are paired with the labels so that no text is copied. The label goes into the
    // message, and the order here decides which of several bad values is reported.
    for (const auto& [what, value] : {std::pair{"name", &name}, std::pair{"address", &address},
                                      std::pair{"phone", &phone}, std::pair{"receipt footer", &receiptFooter}}) {
        if (const Outcome checked = checkLine(what, *value); !checked.ok())
            return checked;
    }
    return {};
}

QString AppSettings::filePath()
{
    const QString chosen = qEnvironmentVariable(ConfigFileVariable);
    // A variable that is set but empty counts as not set.
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/kelmora/kelmora.ini");
}

ConnectionSettings AppSettings::connection()
{
    const QSettings settings = openSettings();
    ConnectionSettings result;
    // The member's own default is handed in as the fallback, so only an absent key takes it; a key
    // present with an empty value gives an empty text.
    result.dataSourceName = settings.value(DataSourceKey, result.dataSourceName).toString();
    result.user = settings.value(UserKey, result.user).toString();
    result.password = settings.value(PasswordKey, result.password).toString();
    return result;
}

ConnectionSettings AppSettings::readingConnection()
{
    ConnectionSettings result = connection();
    // Trimming makes a value of blanks count as none. Only the data source is replaced: user and
    // password stay those of the main connection.
    const QString reading = openSettings().value(QLatin1String(ReadingDataSourceKey)).toString().trimmed();
    if (!reading.isEmpty())
        result.dataSourceName = reading;
    return result;
}

QString AppSettings::webAddress()
{
    return openSettings().value(WebAddressKey, QString::fromLatin1(DefaultWebAddress)).toString();
}

ShopDetails AppSettings::shopDetails()
{
    const QSettings settings = openSettings();
    ShopDetails details;
    // Values are read as they stand, without check(), so a file edited by hand can hold a longer
    // line than writeShopDetails() would accept.
    details.name = settings.value(ShopNameKey, details.name).toString();
    details.address = settings.value(ShopAddressKey).toString();
    details.phone = settings.value(ShopPhoneKey).toString();
    details.receiptFooter = settings.value(ReceiptFooterKey).toString();
    return details;
}

namespace {
// Atomic, so that one thread may set it while another reads the timeouts.
std::atomic<bool> statementsUntimed{false};
}  // namespace

void ServerTimeouts::leaveStatementsUntimed()
{
    // Takes effect in later calls of serverTimeouts(); a ServerTimeouts already made keeps its
    // value.
    statementsUntimed = true;
}

// The connect and keepalive values go out in seconds, the other three in milliseconds: 60 becomes
// 60000. They are widened to 64 bits before multiplying, as an int would overflow from 2147484
// seconds on. The keepalive value fills both places marked %2.
QString ServerTimeouts::libpqOptions() const
{
    // The session settings travel in the startup packet's options, each
    // "-c name=value"; libpq reads the quoted value whole.
    return QStringLiteral("connect_timeout=%1 keepalives=1 keepalives_idle=%2 keepalives_interval=%2 "
                          "keepalives_count=3 tcp_user_timeout=%3 options='-c statement_timeout=%4 "
                          "-c idle_in_transaction_session_timeout=%5'")
        .arg(connectSeconds)
        .arg(keepaliveSeconds)
        .arg(qint64(userTimeoutSeconds) * 1000)
        .arg(qint64(statementSeconds) * 1000)
        .arg(qint64(idleInTransactionSeconds) * 1000);
}

ServerTimeouts AppSettings::serverTimeouts()
{
    const QSettings settings = openSettings();
    ServerTimeouts timeouts;
    timeouts.connectSeconds = secondsOf(settings, "server/connect_timeout", timeouts.connectSeconds);
    timeouts.keepaliveSeconds = secondsOf(settings, "server/keepalive", timeouts.keepaliveSeconds);
    timeouts.userTimeoutSeconds = secondsOf(settings, "server/user_timeout", timeouts.userTimeoutSeconds);
    // The flag changes only the fallback, so a positive value in the file still holds. A 0 in the
    // file is not taken as "no limit": it gives 60, or 0 when the flag is set.
    timeouts.statementSeconds =
        secondsOf(settings, "server/statement_timeout", statementsUntimed ? 0 : timeouts.statementSeconds);
    timeouts.idleInTransactionSeconds =
        secondsOf(settings, "server/idle_in_transaction_timeout", timeouts.idleInTransactionSeconds);
    return timeouts;
}

// Returns nothing about a failed write; writeConnection() stores the same values and reports one.
void AppSettings::store(const ConnectionSettings& connectionSettings)
{
    QSettings settings = openSettings();
    setConnection(settings, connectionSettings);
    settings.sync();
}

void AppSettings::storeWebAddress(const QString& address)
{
    QSettings settings = openSettings();
    settings.setValue(WebAddressKey, address);
    settings.sync();
}

Outcome AppSettings::write(const ConnectionSettings& connectionSettings, const QString& webAddress)
{
    QSettings settings = openSettings();
    setConnection(settings, connectionSettings);
    settings.setValue(WebAddressKey, webAddress);
    return AppSettings::synced(settings);
}

Outcome AppSettings::writeConnection(const ConnectionSettings& connectionSettings)
{
    QSettings settings = openSettings();
    setConnection(settings, connectionSettings);
    return AppSettings::synced(settings);
}

Outcome AppSettings::writeShopDetails(const ShopDetails& details)
{
    // Checked before the file is opened, so refused details leave all of it unchanged.
    if (const Outcome checked = details.check(); !checked.ok())
        return checked;
    QSettings settings = openSettings();
    settings.setValue(ShopNameKey, details.name);
    settings.setValue(ShopAddressKey, details.address);
    settings.setValue(ShopPhoneKey, details.phone);
    settings.setValue(ReceiptFooterKey, details.receiptFooter);
    return AppSettings::synced(settings);
}

Outcome AppSettings::synced(QSettings& settings)
{
    // setValue() only holds values in memory, so a file that cannot be written shows in status()
    // after the sync, not before.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The settings file %1 cannot be written.").arg(settings.fileName())};
    return {};
}

DataError AppSettings::refused(const QSettings& settings, const QString& key, const QString& value,
                               const QString& allowed)
{
    // All four texts are put in by one arg() call, so a value that itself contains "%4" is shown
    // as it is and not filled in again.
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The setting %1 in %2 is \"%3\"; it may be %4.")
                                                       .arg(key, settings.fileName(), value, allowed)};
}
