// Telling the customer: the ready message sent the shop's way when an order
// is marked ready (through a small HTTP gateway this test runs on
// 127.0.0.1, a link, the clipboard), a failed send shown and recorded while
// the order stays ready, reminders of the orders waiting too long with one
// confirmation, and the phone as the message is sent to.

#include "activelabel.h"
#include "connection.h"
#include "customermessages.h"
#include "daybook.h"
#include "daybookschema.h"
#include "frmdaybook.h"
#include "messagerecorder.h"
#include "messagesender.h"
#include "openwindows.h"
#include "orderscreendriver.h"
#include "screenlauncher.h"
#include "settings.h"
#include "shopsettings.h"
#include "testdatabase.h"
#include "testgateway.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

namespace {
// The tests store a way of sending, open the day book on a fresh database that holds order 12, and
// click its labels as an operator would. Afterwards they compare what left the program (requests
// to the gateway, links, clipboard) with the message boxes caught by the recorder and the messages
// stored for the receipt. The phone table is the exception and calls a plain function. The
// settings, the recorder and the link opener have to be in place before the click that sends.
const QDate Today(2026, 12, 24);
// The book is given this fixed time as its clock, so texts such as "Told 12/24/2026" and the count
// of days waited come out the same on any date.
const QDateTime Now(Today, QTime(15, 0));
// The = and the & have a meaning of their own in a form body, so the form must carry them as %3D
// and %26, while JSON carries them unchanged.
constexpr const char* Secret = "s3cr=t&key";

}  // namespace

// One object serves all the tests and data rows, so whatever one of them changes in these members
// has to be put back by init or cleanup.
class CustomerMessagesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    // Created with new and not deleted through this pointer; QPointer turns null once the window
    // is destroyed elsewhere.
    QPointer<frmDayBook> m_book;
    Connection m_connection;
    // Filled by the link opener that init installs, in the order the links were opened.
    QList<QUrl> m_links;

    // Can be called more than once in a test: the reminder test stores the gateway first and the
    // waiting days after it, and needs both to hold.
    void setShop(const QList<std::pair<QString, QString>>& values)
    {
        KELMORA_VERIFY_OK(ShopSettings::write(m_connection, values));
    }

    // The clock is set before Load, so that whatever Load works out from the time already rests on
    // Now. Settings and orders a test needs at the start are stored before this call.
    void openBook()
    {
        m_book = new frmDayBook([] {}, openOrderScreen);
        m_book->setClock([] { return Now; });
        m_book->Load();
        m_book->show();
    }

    // No Enter follows the number, so having it in the box must be enough for the click to act on
    // that order.
    void markReady(qint64 receipt)
    {
        m_book->findChild<QLineEdit*>(QStringLiteral("txtReceiptNo"))->setText(QString::number(receipt));
        QTest::mouseClick(m_book->findChild<ActiveLabel*>(QStringLiteral("lblReady")), Qt::LeftButton);
    }

    // Reads the stored messages through the test's own connection, so a test sees what was
    // recorded and not just what the window shows.
    QList<CustomerMessages::SentMessage> told(qint64 receipt)
    {
        return CustomerMessages::of(m_connection, receipt).value();
    }

    // Stores the address and a body template whose {phone}, {text} and {secret} are filled in when
    // a message is sent. A format other than "json" gets the form template. The JSON template
    // brings its own quotes around each value, so the values must arrive escaped but unquoted.
    void useGateway(const QString& url, const QString& format)
    {
        setShop({{CustomerMessages::WayKey, "gateway"},
                 {CustomerMessages::GatewayUrlKey, url},
                 {CustomerMessages::GatewayFormatKey, format},
                 {CustomerMessages::GatewayBodyKey, format == QLatin1String("json")
                                                        ? "{\"to\":\"{phone}\",\"message\":\"{text}\",\"key\":\"{secret}\"}"
                                                        : "to={phone}&message={text}&key={secret}"}});
    }

private slots:
    void init()
    {
        // Closed first, so that this connection is not still open on the database that recreate
        // replaces.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        KELMORA_VERIFY_OK(ShopSettings::install(m_connection));
        // No way of sending is stored here, which the last test relies on. The prefix 92 turns
        // 0301-5550101 into the 923015550101 expected in the bodies and the link.
        setShop({{ShopSettings::NameKey, "Kelmora Dry Cleaners"}, {CustomerMessages::CountryPrefixKey, "92"}});
        // The secret goes into the settings file, unlike the other values, which are written
        // through the connection. The sync puts it on disk at once.
        QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
        settings.setValue(QLatin1String(CustomerMessages::GatewaySecretSetting), QLatin1String(Secret));
        settings.sync();
        m_recorder = std::make_unique<MessageRecorder>();
        m_links.clear();
        // Keeps the link and reports it as opened, so no messaging program is started by the test.
        MessageSender::setLinkOpener([this](const QUrl& url) {
            m_links << url;
            return true;
        });
        // The quotes in the name make both formats prove their escaping. Nothing is paid on the
        // price of 400, hence "Balance Rs.400" in the message.
        OrderFixture::insertOrder(QStringLiteral("Ali \"Khan\""), {{"receipt_no", 12},
                                                                   {"phone", "0301-5550101"},
                                                                   {"order_date", Today.addDays(-3).toString(Qt::ISODate)},
                                                                   {"deliv_date", Today.toString(Qt::ISODate)},
                                                                   {"price", "400"}});
    }

    void cleanup()
    {
        // The opener captures this, so it is taken out before the test object can go. The windows
        // are deleted next, while the recorder and the connection they may use still exist.
        MessageSender::setLinkOpener({});
        OpenWindows::deleteAll();
        m_recorder.reset();
        m_connection.close();
    }

    // A national number loses its leading 0 to the prefix: 0301-5550101 gives 03015550101, then
    // 923015550101. A number written with + or 00 already has its country and only loses that
    // mark. Without a prefix the 0 stays, and a text with no digit gives an empty number.
    void phoneIsNormalisedWithTheCountryPrefix_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("number");
        QTest::newRow("written with a dash") << "0301-5550101" << "92" << "923015550101";
        QTest::newRow("international, with blanks") << "+92 301 5550101" << "92" << "923015550101";
        QTest::newRow("international with 00") << "0092 301 5550101" << "92" << "923015550101";
        QTest::newRow("in brackets and dots") << "(0301) 555.0101" << "92" << "923015550101";
        QTest::newRow("no prefix set") << "0301-5550101" << "" << "03015550101";
        QTest::newRow("no digit") << "none" << "92" << "";
    }

    void phoneIsNormalisedWithTheCountryPrefix()
    {
        QFETCH(QString, phone);
        QFETCH(QString, prefix);
        QFETCH(QString, number);
        QCOMPARE(CustomerMessages::normalisedPhone(phone, prefix), number);
    }

    void readyMessageGoesThroughTheGateway_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("body");
        // A blank is expected as %20, not as +, and the quotes and the comma are encoded too.
        QTest::newRow("a form") << "form"
                                << QByteArray("to=923015550101&message=Dear%20Ali%20%22Khan%22%2C%20your%20order%2012%20is%20"
                                              "ready.%20Balance%20Rs.400.%20Kelmora%20Dry%20Cleaners&key=s3cr%3Dt%26key");
        // Only the quotes in the name need a backslash here; the = and & of the secret stay as
        // they are.
        QTest::newRow("JSON") << "json"
                              << QByteArray("{\"to\":\"923015550101\",\"message\":\"Dear Ali \\\"Khan\\\", your order 12 is "
                                            "ready. Balance Rs.400. Kelmora Dry Cleaners\",\"key\":\"s3cr=t&key\"}");
    }

    void readyMessageGoesThroughTheGateway()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, body);
        // The gateway has to exist before the settings are written, because its address goes into
        // them.
        TestGateway gateway(200);
        useGateway(gateway.url(), format);
        openBook();
        markReady(12);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
        // Counted without any wait, so the send must be finished by the time the click returns.
        QCOMPARE(gateway.requests.size(), 1);
        const QByteArray& request = gateway.requests[0];
        QVERIFY2(request.startsWith("POST /send HTTP/1.1\r\n"), request.constData());
        // The blank line that ends the headers is part of the comparison, so the body must match
        // from its first byte to its last.
        QVERIFY2(request.endsWith("\r\n\r\n" + body), request.constData());
        const QList<CustomerMessages::SentMessage> sent = told(12);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].way, QStringLiteral("gateway"));
        QCOMPARE(sent[0].outcome, QStringLiteral("sent"));
        // The text is recorded as the customer reads it, without the encoding of either format.
        QCOMPARE(sent[0].text, QStringLiteral("Dear Ali \"Khan\", your order 12 is ready. Balance Rs.400. Kelmora Dry Cleaners"));
        QVERIFY(m_book->findChild<QLabel*>(QStringLiteral("lblMessages"))->text().startsWith(QLatin1String("Told 12/24/2026")));
    }

    void failedSendIsShownAndRecordedWhileTheOrderStaysReady_data()
    {
        QTest::addColumn<int>("status");  // 0: nobody listens
        QTest::addColumn<QString>("outcome");
        QTest::newRow("refused") << 0 << "the gateway could not be reached";
        QTest::newRow("a 401") << 401 << "the gateway answered 401 Test";
        QTest::newRow("a 503") << 503 << "the gateway answered 503 Test";
    }

    void failedSendIsShownAndRecordedWhileTheOrderStaysReady()
    {
        QFETCH(int, status);
        QFETCH(QString, outcome);
        std::unique_ptr<TestGateway> gateway;
        // With status 0 no gateway is made, and the address points to a port where no answer is
        // expected. The secret is put into the address as well, so that an error text quoting the
        // address would give it away.
        QString url = QStringLiteral("http://127.0.0.1:1/send?key={secret}");
        if (status > 0) {
            gateway = std::make_unique<TestGateway>(status);
            url = gateway->url() + QStringLiteral("?key={secret}");
        }
        useGateway(url, QStringLiteral("form"));
        openBook();
        markReady(12);
        // The ready date is read back from the database: the failed send must not undo it.
        QCOMPARE(DayBook(m_connection).account(12).value().order.readyOn, std::optional<QDate>(Today));
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY2(m_recorder->messages[0].text.contains(outcome), qPrintable(m_recorder->messages[0].text));
        // "s3cr" is the part that the plain secret and its encoded form s3cr%3Dt%26key share, so
        // one check covers both.
        QVERIFY2(!m_recorder->messages[0].text.contains(QLatin1String("s3cr")), qPrintable(m_recorder->messages[0].text));
        const QList<CustomerMessages::SentMessage> sent = told(12);
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent[0].outcome.startsWith(outcome), qPrintable(sent[0].outcome));
        QVERIFY(!sent[0].outcome.contains(QLatin1String("s3cr")));
    }

    void linkAndClipboardCarryTheText()
    {
        setShop({{CustomerMessages::WayKey, "link"}});
        openBook();
        markReady(12);
        QCOMPARE(m_links.size(), 1);
        QCOMPARE(m_links[0].scheme(), QStringLiteral("sms"));
        QCOMPARE(m_links[0].path(), QStringLiteral("923015550101"));
        // The query is decoded before the comparison, since the link carries blanks and quotes
        // encoded.
        QVERIFY2(m_links[0].query(QUrl::FullyDecoded).startsWith(QLatin1String("body=Dear Ali \"Khan\", your order 12")),
                 qPrintable(m_links[0].toString()));

        setShop({{CustomerMessages::WayKey, "clipboard"}});
        // The way changes while the book is open, so the day is shown again before the order is
        // typed in anew and reminded.
        QTest::mouseClick(m_book->findChild<ActiveLabel*>(QStringLiteral("lblShowDay")), Qt::LeftButton);
        m_book->findChild<QLineEdit*>(QStringLiteral("txtReceiptNo"))->setText(QStringLiteral("12"));
        QTest::mouseClick(m_book->findChild<ActiveLabel*>(QStringLiteral("lblRemind")), Qt::LeftButton);
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QLatin1String("Dear Ali \"Khan\", your order 12 has been ready since 12/24/2026")));
        // The ready message by link and the reminder by clipboard are both on record.
        QCOMPARE(told(12).size(), 2);
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join(u'\n')));
    }

    void remindAllAsksOnceForTheOrdersWaitingTooLong_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("sent");
        QTest::newRow("yes") << int(MessageSeam::Answer::Yes) << 2;
        QTest::newRow("no") << int(MessageSeam::Answer::No) << 0;
    }

    void remindAllAsksOnceForTheOrdersWaitingTooLong()
    {
        QFETCH(int, answer);
        QFETCH(int, sent);
        TestGateway gateway(200);
        useGateway(gateway.url(), QStringLiteral("form"));
        setShop({{CustomerMessages::WaitingDaysKey, "7"}});
        // With a limit of 7 days, 8 and 30 are over it and 7 is not, so two orders count. Order 12
        // is not marked ready and stays out.
        for (const auto& [receipt, waited] : {std::pair{20, 8}, std::pair{21, 30}, std::pair{22, 7}}) {
            OrderFixture::insertOrder(QStringLiteral("Waiting %1").arg(receipt), {{"receipt_no", receipt}, {"phone", "0300 1234567"}});
            // Marked in the records and not through the window, so no ready message goes out that
            // would add to the requests counted below.
            KELMORA_VERIFY_OK(DayBook(m_connection).markReady(receipt, Today.addDays(-waited)));
        }
        openBook();
        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        m_recorder->answerNext(MessageSeam::Answer(answer));
        QTest::mouseClick(m_book->findChild<ActiveLabel*>(QStringLiteral("lblRemindAll")), Qt::LeftButton);
        QCOMPARE(m_recorder->texts(),
                 QStringList{"Remind the 2 customers whose orders have waited more than 7 days?"});
        QCOMPARE(gateway.requests.size(), sent);
        // After Yes the two orders have one message each, after No none; order 22 has none either
        // way.
        QCOMPARE(told(20).size() + told(21).size(), sent);
        QVERIFY(told(22).isEmpty());
    }

    void withoutAWayNothingIsSentAndNoRemindIsOffered()
    {
        openBook();
        // A child of a hidden window counts as not visible too, so this check means something only
        // because openBook has shown the book.
        QVERIFY(!m_book->findChild<ActiveLabel*>(QStringLiteral("lblRemind"))->isVisible());
        QVERIFY(!m_book->findChild<ActiveLabel*>(QStringLiteral("lblRemindAll"))->isVisible());
        markReady(12);
        QVERIFY(told(12).isEmpty());
        QVERIFY(m_links.isEmpty());
        QVERIFY(m_recorder->messages.isEmpty());
    }
};

// The class has Q_OBJECT and is defined in this source file, so its moc output has to be included
// after it.
KELMORA_TEST_MAIN_EVERY_ENGINE(CustomerMessagesTest)
#include "tst_customermessages.moc"
