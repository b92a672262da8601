/*
 * Fills a message for an order's customer from the shop's settings, sends it, notes the attempt
 * and shows the latest one beside the order. Both the settings query and the sending start from
 * one helper that reads the settings and reports a failure itself, so its callers simply stop on
 * an empty result. The send comes before the record because the stored entry carries the send's
 * outcome. No state is kept here between calls.
 */
#include "customertelling.h"

#include "connection.h"
#include "messagesender.h"
#include "messageseam.h"
#include "shopsettings.h"
#include "valuerules.h"

#include <QHash>
#include <QLabel>

namespace {
struct ShopAndSettings {
    ShopSettings shop;
    CustomerMessages::Settings settings;
};

std::optional<ShopAndSettings> shopAndSettings(QWidget* parent, Connection& connection)
{
    const Result<ShopSettings> shop = ShopSettings::read(connection);
    // Runs only when the shop's settings were read; otherwise their error is carried into this
    // result, so the one check below covers both steps and the operator sees a single box.
    const Result<CustomerMessages::Settings> settings =
        shop.ok() ? CustomerMessages::Settings::from(shop.value()) : Result<CustomerMessages::Settings>(shop.error());
    if (!settings.ok()) {
        MessageSeam::showError(parent, settings.error());
        return std::nullopt;
    }
    return ShopAndSettings{shop.value(), settings.value()};
}
}  // namespace

std::optional<CustomerMessages::Settings> CustomerTelling::settings(QWidget* parent, Connection& connection)
{
    const std::optional<ShopAndSettings> read = shopAndSettings(parent, connection);
    return read ? std::optional(read->settings) : std::nullopt;
}

void CustomerTelling::tell(QWidget* parent, Connection& connection, const OrderAccount& account, bool waiting,
                           const QDateTime& now)
{
    const std::optional<ShopAndSettings> read = shopAndSettings(parent, connection);
    if (!read || read->settings.way == CustomerMessages::Way::None)
        return;
    const CustomerMessages::Settings& settings = read->settings;
    const DayBookOrder& order = account.order;
    // A balance or ready date the order lacks goes in as empty text, so its key is still there
    // when the message is filled.
    const QHash<QString, QString> values{
        {QStringLiteral("name"), order.name},
        {QStringLiteral("receipt"), QString::number(order.receiptNo)},
        {QStringLiteral("balance"), account.balanceDue ? account.balanceDue->toText() : QString()},
        {QStringLiteral("shop"), read->shop.details().name},
        {QStringLiteral("rack"), order.rack},
        {QStringLiteral("ready"), order.readyOn ? DateToText(*order.readyOn) : QString()},
    };
    const QString text = CustomerMessages::filled(waiting ? settings.waitingText : settings.readyText, values);
    const QString phone = CustomerMessages::normalisedPhone(order.phone, settings.countryPrefix);
    // An order without a usable phone never reaches the sender. A failed result is made up
    // instead, so the record and the box below treat it like any other failure.
    const MessageSender::Sent sent = phone.isEmpty() ? MessageSender::Sent{false, QStringLiteral("the order has no phone")}
                                                     : MessageSender(settings).send(phone, text);
    // Failed attempts are stored too, with the reason as their outcome and the time in UTC. An
    // error from this check counts as a no and raises no box.
    const Result<bool> recorded = CustomerMessages::recorded(connection);
    if (recorded.ok() && recorded.value()) {
        const Outcome stored = CustomerMessages::record(
            connection, {order.receiptNo, now.toUTC(), CustomerMessages::wayName(settings.way), text, sent.outcome});
        if (!stored.ok())
            MessageSeam::showError(parent, stored.error());
    }
    // The outcome is put in last, so a percent sign with a digit inside it cannot be taken for a
    // place still to be filled.
    if (!sent.ok)
        MessageSeam::show(parent, QStringLiteral("The message to the customer of receipt %1 was not sent: %2.")
                                      .arg(order.receiptNo)
                                      .arg(sent.outcome),
                          MessageSeam::Buttons::Ok, MessageSeam::Icon::Information);
}

void CustomerTelling::showLastTold(QLabel* label, Connection& connection, qint64 receiptNo, const QTimeZone& shopZone)
{
    const Result<QList<CustomerMessages::SentMessage>> told = CustomerMessages::of(connection, receiptNo);
    if (!told.ok() || told.value().isEmpty()) {
        label->clear();
        return;
    }
    // Relies on the list coming newest first.
    const CustomerMessages::SentMessage& last = told.value().first();
    // One line beside the order; the whole of the last message, and why it
    // failed, in its tip.
    const bool sent = last.outcome == QLatin1String("sent") || last.outcome == QLatin1String("copied")
                      || last.outcome == QLatin1String("opened");
    // An outcome other than the three above reads "failed" here. The count is added from two
    // messages on.
    label->setText(QStringLiteral("Told %1 (%2, %3)%4")
                       .arg(last.sentAt.toTimeZone(shopZone).toString(QStringLiteral("MM/dd/yyyy hh:mm")), last.way,
                            sent ? last.outcome : QStringLiteral("failed"),
                            told.value().size() > 1 ? QStringLiteral(", %1 in all").arg(told.value().size()) : QString()));
    label->setToolTip(last.text + QStringLiteral("\n") + last.outcome);
}
