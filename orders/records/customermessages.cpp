/*
 * Reads the shop's message settings, prepares phone numbers and texts for sending, and keeps a
 * record of the messages sent. Settings::from() checks the stored values and uses
 * normalisedPhone() for the country prefix, which the same function later takes to bring
 * customers' numbers to one form. filled() puts values into a text's placeholders. record() adds a
 * row to the message table, and of() lists an order's rows after asking recorded() whether the
 * table exists.
 */
#include "customermessages.h"

#include "connection.h"
#include "daybook.h"
#include "daybookstatement.h"
#include "errornumbers.h"
#include "sqlfailure.h"
#include "transactionguard.h"

#include <QSqlError>

namespace {
// Serves both directions: wayName() looks up the name of a way, Settings::from() the way of a
// stored name. A way left out here would have an empty name and be refused when read.
constexpr std::pair<CustomerMessages::Way, const char*> Ways[] = {{CustomerMessages::Way::None, "none"},
                                                                  {CustomerMessages::Way::Clipboard, "clipboard"},
                                                                  {CustomerMessages::Way::Link, "link"},
                                                                  {CustomerMessages::Way::Gateway, "gateway"}};

DataError refused(const char* key, const QString& value, const QString& allowed)
{
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The shop's setting %1 is \"%2\"; it may be %3.")
                                                       .arg(QLatin1String(key), value, allowed)};
}
}  // namespace

QString CustomerMessages::wayName(Way way)
{
    for (const auto& [known, name] : Ways) {
        if (known == way)
            return QLatin1String(name);
    }
    return QString();
}

// A blank setting keeps the default that Settings starts with; the first value that does not pass
// its test ends the reading with an error naming the key.
Result<CustomerMessages::Settings> CustomerMessages::Settings::from(const ShopSettings& shop)
{
    Settings settings;
    const auto stored = [&shop](const char* key) { return shop.value(QLatin1String(key)).trimmed(); };
    if (const QString way = stored(WayKey); !way.isEmpty()) {
        bool known = false;
        for (const auto& [each, name] : Ways) {
            if (way.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                settings.way = each;
                known = true;
            }
        }
        if (!known)
            return refused(WayKey, way, QStringLiteral("none, clipboard, link or gateway"));
    }
    // Blankness is tested on a trimmed copy, but the text is kept as stored, with its outer spaces
    // and line breaks.
    for (const auto& [key, text] : {std::pair{ReadyTextKey, &settings.readyText}, std::pair{WaitingTextKey, &settings.waitingText},
                                    std::pair{LinkKey, &settings.link}, std::pair{GatewayUrlKey, &settings.gatewayUrl},
                                    std::pair{GatewayBodyKey, &settings.gatewayBody}}) {
        if (const QString value = shop.value(QLatin1String(key)); !value.trimmed().isEmpty())
            *text = value;
    }
    if (const QString days = stored(WaitingDaysKey); !days.isEmpty()) {
        bool read = false;
        settings.waitingDays = days.toInt(&read);
        // Text that is no number fails through the flag, while 0 and negative numbers read well
        // and fail the range.
        if (!read || settings.waitingDays < 1)
            return refused(WaitingDaysKey, days, QStringLiteral("a whole number of days above 0"));
    }
    if (const QString method = stored(GatewayMethodKey).toUpper(); !method.isEmpty()) {
        if (method != QLatin1String("POST") && method != QLatin1String("GET"))
            return refused(GatewayMethodKey, method, QStringLiteral("POST or GET"));
        settings.gatewayMethod = method;
    }
    if (const QString format = stored(GatewayFormatKey).toLower(); !format.isEmpty()) {
        if (format != QLatin1String("form") && format != QLatin1String("json"))
            return refused(GatewayFormatKey, format, QStringLiteral("form or json"));
        settings.gatewayJson = format == QLatin1String("json");
    }
    // Normalised with no prefix of its own, so "+92", "0092" and "92" all become "92".
    settings.countryPrefix = normalisedPhone(stored(CountryPrefixKey), QString());
    return settings;
}

// With the prefix 92, "+92 301", "0092 301" and "0301" all give "92301"; without a prefix, "0301"
// stays as it is. A text with no digits gives an empty string.
QString CustomerMessages::normalisedPhone(const QString& phone, const QString& countryPrefix)
{
    const QString trimmed = phone.trimmed();
    QString digits;
    for (const QChar c : trimmed) {
        // Digits of other scripts count too and are turned into 0 to 9.
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    }
    if (digits.isEmpty())
        return digits;
    if (trimmed.startsWith(u'+'))
        return digits;
    // Must come before the trunk 0 test, which would otherwise take "0092" for a national number
    // and put the prefix before it.
    if (digits.startsWith(QLatin1String("00")))
        return digits.mid(2);
    // A number of the country, written with its trunk 0.
    if (!countryPrefix.isEmpty() && digits.startsWith(u'0'))
        return countryPrefix + digits.mid(1);
    return digits;
}

// Copies the text piece by piece and never scans an inserted value again, so braces inside a value
// stay as they are.
QString CustomerMessages::filled(const QString& text, const QHash<QString, QString>& values,
                                 const std::function<QString(const QString&)>& escape)
{
    QString result;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'{', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open);
        if (close < 0) {
            result += QStringView(text).mid(at);
            break;
        }
        result += QStringView(text).mid(at, open - at);
        const QString name = text.mid(open + 1, close - open - 1);
        const auto found = values.constFind(name);
        if (found == values.constEnd()) {
            // Not a placeholder (a JSON body's own braces): the brace stays.
            result += u'{';
            // Goes on just after the brace, not after the closing one, so a placeholder nested in
            // it is still found: in {"to":"{phone}"} the first brace is copied, then {phone} is
            // filled.
            at = open + 1;
            continue;
        }
        result += escape ? escape(*found) : *found;
        at = close + 1;
    }
    return result;
}

Result<bool> CustomerMessages::recorded(Connection& connection)
{
    const QStringList present = connection.database().tables();
    // An empty list could also mean that the tables could not be read, so the error is looked at
    // before the answer.
    if (connection.database().lastError().isValid())
        return sqlFailure(connection.database().lastError());
    return present.contains(QLatin1String(Table), Qt::CaseInsensitive);
}

Outcome CustomerMessages::record(Connection& connection, const SentMessage& message)
{
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    DayBookStatement insert(connection, QStringLiteral("insert into message_sent (receipt_no, sent_at, way, text, outcome) "
                                                       "values (@, @, @, @, @)"));
    // Values are bound in the order of the columns. Text and outcome are cut to 1000 and 255
    // characters.
    insert.bind(FieldValue::integer(message.receiptNo))
        .bind(FieldValue::text(DayBookText::timeText(message.sentAt)))
        .bind(FieldValue::text(message.way))
        .bind(FieldValue::text(message.text.left(1000)))
        .bind(FieldValue::text(message.outcome.left(255)));
    if (const Outcome inserted = insert.run(); !inserted.ok())
        return inserted;
    return transaction.commit();
}

Result<QList<CustomerMessages::SentMessage>> CustomerMessages::of(Connection& connection, qint64 receiptNo)
{
    const Result<bool> there = recorded(connection);
    if (!there.ok())
        return there.error();
    QList<SentMessage> messages;
    // No table means no messages yet, not an error.
    if (!there.value())
        return messages;
    DayBookStatement select(connection, QStringLiteral("select sent_at, way, text, outcome from message_sent "
                                                       "where receipt_no = @ order by sent_at desc, message_id desc"));
    select.bind(FieldValue::integer(receiptNo));
    if (const Outcome ran = select.run(); !ran.ok())
        return ran.error();
    QSqlQuery& query = select.query();
    while (query.next()) {
        SentMessage message;
        message.receiptNo = receiptNo;
        // A time that cannot be read leaves an invalid QDateTime, and the message is still listed.
        message.sentAt = DayBookText::timeFromText(query.value(0).toString()).value_or(QDateTime());
        message.way = query.value(1).toString();
        message.text = query.value(2).toString();
        message.outcome = query.value(3).toString();
        messages << message;
    }
    // next() also returns false on a failed fetch; without this test a partial list would pass for
    // the whole.
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    return messages;
}
