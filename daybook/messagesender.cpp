/*
 * Delivers one message by the way set in m_settings and reports the result as a Sent. The link and
 * gateway ways fill a template with the phone and the text, each value escaped for the place it
 * goes into, and check the resulting address before using it. The gateway way also reads a secret
 * from the settings file and holds the caller until the reply has finished.
 */
#include "messagesender.h"

#include "settings.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace {
// One opener shared by all senders, made at first use; it is returned by reference so that
// setLinkOpener can replace it.
MessageSender::LinkOpener& linkOpener()
{
    static MessageSender::LinkOpener opener;
    return opener;
}

// Encodes reserved characters too: a + becomes %2B and an & becomes %26, so a value cannot end its
// parameter or be read as a space.
QString percentEncoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A value inside a JSON text: its quotes stripped, as the template holds them.
QString jsonEscaped(const QString& value)
{
    // The value is written as a list of one, since a JSON document holds a list or an object; the
    // cut then drops two characters at each end. For a"b the text is ["a\"b"], 8 bytes, of which
    // the middle 4, a\"b, are kept.
    const QByteArray quoted = QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(quoted.mid(2, quoted.size() - 4));
}

QString gatewaySecret()
{
    // Read afresh for each request; a missing setting gives an empty text.
    const QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    return settings.value(QLatin1String(CustomerMessages::GatewaySecretSetting)).toString();
}
}  // namespace

void MessageSender::setLinkOpener(LinkOpener opener)
{
    linkOpener() = std::move(opener);
}

MessageSender::Sent MessageSender::send(const QString& phone, const QString& text) const
{
    using Way = CustomerMessages::Way;
    switch (m_settings.way) {
    case Way::None:
        return {false, QStringLiteral("no way of sending is set")};
    case Way::Clipboard:
        if (auto* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(text);
            return {true, QStringLiteral("copied")};
        }
        return {false, QStringLiteral("no clipboard")};
    case Way::Link: {
        // The values are encoded before the address is parsed, and strict parsing refuses a
        // malformed template instead of mending it.
        const QUrl url(CustomerMessages::filled(m_settings.link, {{QStringLiteral("phone"), phone}, {QStringLiteral("text"), text}},
                                                percentEncoded),
                       QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("sms") && scheme != QLatin1String("https")
                               && scheme != QLatin1String("http") && scheme != QLatin1String("whatsapp")))
            return {false, QStringLiteral("the link is not an sms:, whatsapp: or web link")};
        // True means that a program took the link, not that the message went out, hence "opened"
        // and not "sent".
        const bool opened = linkOpener() ? linkOpener()(url) : QDesktopServices::openUrl(url);
        return {opened, opened ? QStringLiteral("opened") : QStringLiteral("the desktop opened no program for the link")};
    }
    case Way::Gateway:
        return toGateway(phone, text);
    }
    // Reached only by a value outside the cases above; it answers as a failure without words.
    return {};
}

MessageSender::Sent MessageSender::toGateway(const QString& phone, const QString& text) const
{
    const QString secret = gatewaySecret();
    const QHash<QString, QString> values{{QStringLiteral("phone"), phone}, {QStringLiteral("text"), text},
                                         {QStringLiteral("secret"), secret}};
    const QUrl url(CustomerMessages::filled(m_settings.gatewayUrl, values, percentEncoded), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {false, QStringLiteral("the gateway's address is not a web address")};
    QNetworkRequest request(url);
    // Without a timeout, a gateway that never answers would keep the wait below from ending.
    request.setTransferTimeout(GatewayTimeoutMilliseconds);
    QNetworkAccessManager network;
    QNetworkReply* reply = nullptr;
    // Anything but exactly GET is posted. A GET carries its values in the address alone, and the
    // body template is not used.
    if (m_settings.gatewayMethod == QLatin1String("GET")) {
        reply = network.get(request);
    } else {
        // The escaping has to match the content type set next: JSON escapes for a JSON body,
        // percent encoding for a form.
        const QString body =
            CustomerMessages::filled(m_settings.gatewayBody, values, m_settings.gatewayJson ? jsonEscaped : percentEncoded);
        request.setHeader(QNetworkRequest::ContentTypeHeader, m_settings.gatewayJson
                                                                  ? QStringLiteral("application/json")
                                                                  : QStringLiteral("application/x-www-form-urlencoded"));
        reply = network.post(request, body.toUtf8());
    }
    // The operator waits for the answer, at most the timeout; the screen
    // repaints meanwhile.
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // Clicks and keys are held back during the wait, so the operator cannot start another action
    // in the middle of this one.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // Stays 0 when no HTTP answer came, which tells a refusal by the gateway from a failure to
    // reach it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Sent sent;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        sent = {true, QStringLiteral("sent")};
    } else if (status > 0) {
        // A 404 reads "the gateway answered 404 Not Found"; trimming removes the space left when
        // there is no reason phrase.
        sent = {false, QStringLiteral("the gateway answered %1 %2")
                           .arg(status)
                           .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                           .trimmed()};
    } else {
        // Qt's text may hold the address, and with it a secret in the URL.
        QString why = reply->errorString();
        // Replacing an empty text would put the mark between all the characters. The secret is
        // looked for both plain and percent encoded, as the address carries it.
        if (!secret.isEmpty()) {
            why.replace(secret, QStringLiteral("…"));
            why.replace(percentEncoded(secret), QStringLiteral("…"));
        }
        sent = {false, QStringLiteral("the gateway could not be reached: ") + why};
    }
    reply->deleteLater();
    return sent;
}
