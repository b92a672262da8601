/*
 * Turns the shop options of a command line into setting names and values, stores them and prints
 * the result. SettingOptions decides which options count; givenValues makes the pairs from it, and
 * the checking and storing functions work on those pairs, so they agree on what was given. The
 * pairs go into the database's table of settings or, where that is missing, into the counter's
 * settings file. Storing does not call the check itself: a caller runs checkGivenShopSettings
 * first, as shopSettings does.
 */
#include "shopcommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "settings.h"
#include "shopsettings.h"

#include <QTimeZone>

#include <utility>

namespace Admin {
namespace {
// Each option and the setting it writes.
constexpr std::pair<const char*, const char*> SettingOptions[] = {
    {"shop-name", ShopSettings::NameKey},
    {"shop-address", ShopSettings::AddressKey},
    {"shop-phone", ShopSettings::PhoneKey},
    {"receipt-footer", ShopSettings::ReceiptFooterKey},
    {"time-zone", ShopSettings::TimeZoneKey},
    {"rounding", ShopSettings::RoundingKey},
    {"rack-places", "rack_places"},
    {"message-way", "message_way"},
    {"message-ready", "message_ready"},
    {"message-waiting", "message_waiting"},
    {"message-waiting-days", "message_waiting_days"},
    {"message-link", "message_link"},
    {"gateway-url", "message_gateway_url"},
    {"gateway-method", "message_gateway_method"},
    {"gateway-format", "message_gateway_format"},
    {"gateway-body", "message_gateway_body"},
    {"phone-country-prefix", "phone_country_prefix"},
    {"reading-connections", ShopSettings::ReadingConnectionsKey},
};

// Walks SettingOptions, not the command line, so the pairs come in the table's order however the
// options were typed. --rack-places " 40 " becomes {"rack_places", "40"}. An option counts once it
// is set: a value that is blank after trimming is still passed on, as empty text.
QList<std::pair<QString, QString>> givenValues(const CommandLine& line)
{
    QList<std::pair<QString, QString>> values;
    for (const auto& [option, name] : SettingOptions) {
        if (line.isSet(option))
            values.append({QLatin1String(name), line.value(option).trimmed()});
    }
    return values;
}

// A database without the table: the details go where the counter read them
// before, the settings file; the time zone and rounding have no place there.
Outcome storeInSettingsFile(const QList<std::pair<QString, QString>>& values)
{
    // Starting from the stored details keeps those no option names: with only --shop-phone given,
    // the name, address and footer are written back as they were.
    ShopDetails details = AppSettings::shopDetails();
    QStringList refused;
    for (const auto& [name, value] : values) {
        if (name == QLatin1String(ShopSettings::NameKey))
            details.name = value;
        else if (name == QLatin1String(ShopSettings::AddressKey))
            details.address = value;
        else if (name == QLatin1String(ShopSettings::PhoneKey))
            details.phone = value;
        else if (name == QLatin1String(ShopSettings::ReceiptFooterKey))
            details.receiptFooter = value;
        else
            refused << name;
    }
    // Refusing before the write keeps it all or nothing: --shop-name together with --rounding
    // writes neither. The names lose their underscores for the message, "rack_places" becoming
    // "rack places".
    if (!refused.isEmpty())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("this shop's database has no table for the shop's settings, where the %1 is "
                                        "kept; run kelmora-admin upgrade first. Nothing was changed.")
                             .arg(listed(refused).replace(QLatin1Char('_'), QLatin1Char(' ')))};
    if (const Outcome written = AppSettings::writeShopDetails(details); !written.ok())
        return written;
    out() << "This shop's database has no table for the shop's settings: wrote the shop's name, address, phone and "
             "receipt footer into the settings file "
          << AppSettings::filePath() << " instead (kelmora-admin upgrade adds the table)." << Qt::endl;
    return {};
}

void printSettings(const ShopSettings& shop)
{
    const ShopDetails details = shop.details();
    out() << "Name: " << details.name << Qt::endl
          << "Address: " << details.address << Qt::endl
          << "Phone: " << details.phone << Qt::endl
          << "Receipt footer: " << details.receiptFooter << Qt::endl
          << "Time zone: " << QString::fromUtf8(shop.timeZone().id()) << Qt::endl
          << "Rounding of worked-out charges: " << ShopSettings::roundingText(shop.rounding()) << Qt::endl
          << "Payment methods: " << shop.paymentMethods().join(QStringLiteral(", ")) << Qt::endl
          << "Reading connections of each counter on a server: " << shop.readingConnections() << Qt::endl;
}
}  // namespace

// Stops at the first value refused, in the order of SettingOptions, and needs no connection, so a
// wrong value can be reported before any database is opened.
Outcome checkGivenShopSettings(const CommandLine& line)
{
    for (const auto& [name, value] : givenValues(line)) {
        if (const Outcome checked = ShopSettings::check(name, value); !checked.ok())
            return checked;
    }
    return {};
}

bool givesShopSettings(const CommandLine& line)
{
    return !givenValues(line).isEmpty();
}

Outcome storeGivenShopSettings(Connection& connection, const CommandLine& line, bool newShop)
{
    QList<std::pair<QString, QString>> values = givenValues(line);
    // The zone is added only when the option is absent, so the list never holds it twice. It comes
    // from the computer and has not been through checkGivenShopSettings.
    if (newShop && !line.isSet("time-zone"))
        values.append({QLatin1String(ShopSettings::TimeZoneKey), QString::fromUtf8(QTimeZone::systemTimeZoneId())});
    // The list can be empty only for an existing shop, since a new one has a time zone by now; the
    // database is then not asked anything.
    if (values.isEmpty())
        return {};
    const Result<bool> installed = ShopSettings::isInstalled(connection);
    if (!installed.ok())
        return installed.error();
    if (!installed.value())
        return storeInSettingsFile(values);
    if (const Outcome written = ShopSettings::write(connection, values); !written.ok())
        return written;
    QStringList written;
    for (const auto& [name, value] : values)
        written << QString(name).replace(QLatin1Char('_'), QLatin1Char(' '));
    out() << "Wrote the shop's " << listed(written) << " into the shop's database, for every counter." << Qt::endl;
    return {};
}

int shopSettings(const CommandLine& line)
{
    if (const Outcome checked = checkGivenShopSettings(line); !checked.ok())
        return fail(checked.error());
    const ConnectionSettings settings = settingsFor(line.value("dsn"));
    Connection connection;
    if (!connectTo(connection, settings))
        return Failure;
    // Passing false keeps a plain "shop" run from writing this computer's time zone over the
    // shop's own.
    if (const Outcome stored = storeGivenShopSettings(connection, line, false); !stored.ok())
        return fail(stored.error());
    // Read after the storing, so what is printed is what was kept, not what was typed.
    const Result<ShopSettings> shop = ShopSettings::read(connection);
    if (!shop.ok())
        return fail(shop.error());
    if (!shop.value().fromDatabase())
        out() << "This shop's database has no table for the shop's settings (kelmora-admin upgrade adds it); "
                 "the counter prints the details of its settings file and keeps the computer's time zone:"
              << Qt::endl;
    printSettings(shop.value());
    return Success;
}
}  // namespace Admin
