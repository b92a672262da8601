#include "settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
constexpr const char* DataSourceKey = "connection/data_source";
constexpr const char* UserKey = "connection/user";
constexpr const char* PasswordKey = "connection/password";
constexpr const char* WebAddressKey = "shop/web_address";

QSettings openSettings()
{
    return QSettings(AppSettings::filePath(), QSettings::IniFormat);
}
}  // namespace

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

void AppSettings::store(const ConnectionSettings& connectionSettings)
{
    QSettings settings = openSettings();
    settings.setValue(DataSourceKey, connectionSettings.dataSourceName);
    settings.setValue(UserKey, connectionSettings.user);
    settings.setValue(PasswordKey, connectionSettings.password);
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
    settings.setValue(DataSourceKey, connectionSettings.dataSourceName);
    settings.setValue(UserKey, connectionSettings.user);
    settings.setValue(PasswordKey, connectionSettings.password);
    settings.setValue(WebAddressKey, webAddress);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The settings file %1 cannot be written.").arg(settings.fileName())};
    return {};
}
