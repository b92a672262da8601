#pragma once

#include "dataerror.h"
#include "shopsettings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class Connection;

// The messages that tell a customer about an order: their texts and how
// they are sent, settings of the shop (shop_setting, shared by its
// counters), and a record of each one sent, kept beside the order so that
// nobody sends twice by mistake. A shop that sets no way sends nothing.
namespace CustomerMessages {
// The settings' names.
constexpr const char* ReadyTextKey = "message_ready";
constexpr const char* WaitingTextKey = "message_waiting";
constexpr const char* WaitingDaysKey = "message_waiting_days";
constexpr const char* WayKey = "message_way";  // none, clipboard, link, gateway
constexpr const char* LinkKey = "message_link";
constexpr const char* GatewayUrlKey = "message_gateway_url";
constexpr const char* GatewayMethodKey = "message_gateway_method";  // POST or GET
constexpr const char* GatewayBodyKey = "message_gateway_body";
constexpr const char* GatewayFormatKey = "message_gateway_format";  // form or json
constexpr const char* CountryPrefixKey = "phone_country_prefix";    // 92
// The gateway's secret is the counter's, kept in its settings file beside
// the connection's password, and never shown, logged or recorded.
constexpr const char* GatewaySecretSetting = "messages/gateway_secret";

constexpr const char* DefaultReadyText = "Dear {name}, your order {receipt} is ready. Balance Rs.{balance}. {shop}";
constexpr const char* DefaultWaitingText =
    "Dear {name}, your order {receipt} has been ready since {ready}. Balance Rs.{balance}. {shop}";
constexpr const char* DefaultLink = "sms:{phone}?body={text}";
constexpr int DefaultWaitingDays = 7;

enum class Way { None, Clipboard, Link, Gateway };

struct Settings {
    Way way = Way::None;
    QString readyText = QLatin1String(DefaultReadyText);
    QString waitingText = QLatin1String(DefaultWaitingText);
    int waitingDays = DefaultWaitingDays;
    QString link = QLatin1String(DefaultLink);
    QString gatewayUrl;
    QString gatewayMethod = QStringLiteral("POST");
    QString gatewayBody;
    bool gatewayJson = false;
    QString countryPrefix;

    // The shop's settings; a way, method, format or number of days that
    // does not read is refused with what it holds.
    static Result<Settings> from(const ShopSettings& shop);
};

QString wayName(Way way);

// A phone as digits with the shop's country prefix: "0301-5550101" and
// "+92 301 5550101" are both 923015550101 with the prefix 92. Empty when
// it holds no digit.
QString normalisedPhone(const QString& phone, const QString& countryPrefix);

// The text with each {name} replaced by its value; unknown names stay.
// escape turns each value into what the place needs (a URL's, a form's or
// a JSON text's).
QString filled(const QString& text, const QHash<QString, QString>& values,
               const std::function<QString(const QString&)>& escape = {});

// A message sent, or tried.
struct SentMessage {
    qint64 receiptNo = 0;
    QDateTime sentAt;  // UTC
    QString way;
    QString text;
    QString outcome;  // "sent", or why not
};

constexpr const char* Table = "message_sent";
// Whether the database holds the record; read afresh.
Result<bool> recorded(Connection& connection);
// Records a message, in one transaction.
Outcome record(Connection& connection, const SentMessage& message);
// The messages of an order, the latest first.
Result<QList<SentMessage>> of(Connection& connection, qint64 receiptNo);
}  // namespace CustomerMessages
