#pragma once

#include "customermessages.h"

#include <QString>
#include <QUrl>

#include <functional>

// Sends one message to a customer the way the shop chose: onto the
// clipboard, through a link the desktop hands to the phone or messaging
// app, or as a request to the shop's HTTP gateway. The answer says what
// happened in words fit to record and show: the gateway's secret is put
// into the request only, never into what is said.
class MessageSender {
public:
    static constexpr int GatewayTimeoutMilliseconds = 15000;

    struct Sent {
        bool ok = false;
        QString outcome;  // "sent", "copied", "opened", or why not
    };

    explicit MessageSender(CustomerMessages::Settings settings) : m_settings(std::move(settings)) {}

    // text: the message; phone: the customer's, normalised.
    Sent send(const QString& phone, const QString& text) const;

    // Test hook: where links go instead of the desktop; an empty one
    // restores the desktop's.
    using LinkOpener = std::function<bool(const QUrl&)>;
    static void setLinkOpener(LinkOpener opener);

private:
    Sent toGateway(const QString& phone, const QString& text) const;

    CustomerMessages::Settings m_settings;
};
