#include "settings.h"

#include "secrettext.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace {
constexpr const char* DataSourceKey = "connection/data_source";
constexpr const char* UserKey = "connection/user";
constexpr const char* PasswordKey = "connection/password";
constexpr const char* WebAddressKey = "shop/web_address";
constexpr const char* ShopNameKey = "shop/name";
constexpr const char* ShopAddressKey = "shop/address";
constexpr const char* ShopPhoneKey = "shop/phone";
constexpr const char* ReceiptFooterKey = "shop/receipt_footer";

QSettings openSettings()
{
    return QSettings(AppSettings::filePath(), QSettings::IniFormat);
}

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
    if (this != &other) {
        dataSourceName = other.dataSourceName;
        user = other.user;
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
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/kelmora/kelmora.ini");
}

ConnectionSettings AppSettings::connection()
{
    const QSettings settings = openSettings();
    ConnectionSettings result;
    result.dataSourceName = settings.value(DataSourceKey, result.dataSourceName).toString();
    result.user = settings.value(UserKey, result.user).toString();
    result.password = settings.value(PasswordKey, result.password).toString();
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
    details.name = settings.value(ShopNameKey, details.name).toString();
    details.address = settings.value(ShopAddressKey).toString();
    details.phone = settings.value(ShopPhoneKey).toString();
    details.receiptFooter = settings.value(ReceiptFooterKey).toString();
    return details;
}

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
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The settings file %1 cannot be written.").arg(settings.fileName())};
    return {};
}

DataError AppSettings::refused(const QSettings& settings, const QString& key, const QString& value,
                               const QString& allowed)
{
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The setting %1 in %2 is \"%3\"; it may be %4.")
                                                       .arg(key, settings.fileName(), value, allowed)};
}
