// Returning customers found by a phone written another way than it was
// stored: the same number with or without the country prefix, blanks,
// dashes and brackets, as the shop's country prefix makes them one.

#include "connection.h"
#include "customerlookup.h"
#include "customermessages.h"
#include "orderscreendriver.h"
#include "settings.h"
#include "shopsettings.h"
#include "testdatabase.h"

#include <QTest>

// Stores three customers whose phones are written in three ways, sets the shop's country prefix,
// and checks whom a typed phone offers. The prefix is written to the shop's settings before the
// first lookup of each test. A PhoneTyping object stands for one run of typing and is passed by
// reference, so what it has read for a shorter text can serve the longer ones after it.
class PhoneLookupTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;

    QStringList namesOffered(CustomerLookup::PhoneTyping& typing, const QString& typed)
    {
        // A failed lookup ends the program, since an empty list is an answer some rows expect and
        // could not be told from a failure.
        const Result<QList<KnownCustomer>> offered = typing.offerFor(m_connection, typed);
        if (!offered.ok())
            qFatal("%s", qPrintable(offered.error().description));
        QStringList names;
        for (const KnownCustomer& customer : offered.value())
            names << customer.name;
        return names;
    }

private slots:
    void init()
    {
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        // The settings table must be there before a test can write the prefix to it.
        KELMORA_VERIFY_OK(ShopSettings::install(m_connection));
        OrderFixture::insertOrder(QStringLiteral("Ali"), {{"phone", "0301-5550101"}});
        OrderFixture::insertOrder(QStringLiteral("Sara"), {{"phone", "+92 42 1234567"}});
        OrderFixture::insertOrder(QStringLiteral("Omar"), {{"phone", "(0300) 123 4567"}});
    }

    void cleanup() { m_connection.close(); }

    // With the prefix 92, "+92 301", "0092 3015" and "0301555" all begin Ali's 0301-5550101, and
    // "042 123" begins Sara's +92 42 1234567.
    void numberWrittenAnotherWayFindsTheCustomer_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("digits of a number stored with a dash") << "92" << "0301555" << QStringList{"Ali"};
        QTest::newRow("international, with a blank") << "92" << "+92 301" << QStringList{"Ali"};
        QTest::newRow("international with 00") << "92" << "0092 3015" << QStringList{"Ali"};
        QTest::newRow("as stored") << "92" << "0301-555" << QStringList{"Ali"};
        QTest::newRow("national, of a number stored international") << "92" << "042 123" << QStringList{"Sara"};
        QTest::newRow("of a number stored in brackets") << "92" << "0300-123" << QStringList{"Omar"};
        QTest::newRow("a number nobody has") << "92" << "0399" << QStringList{};
        QTest::newRow("no prefix set: the trunk 0 is not the country") << "" << "+92 301" << QStringList{};
        // Without a prefix the text has to match as it is stored: Ali's number has a dash after
        // 0301, so "0301555" is not its beginning.
        QTest::newRow("no prefix set: as typed only") << "" << "0301555" << QStringList{};
    }

    void numberWrittenAnotherWayFindsTheCustomer()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        KELMORA_VERIFY_OK(ShopSettings::write(m_connection, {{CustomerMessages::CountryPrefixKey, prefix}}));
        CustomerLookup::PhoneTyping typing;
        QCOMPARE(namesOffered(typing, typed), names);
    }

    // Typed on, key by key, each longer text is served by what was read.
    void typingOnKeepsFindingTheNumber()
    {
        KELMORA_VERIFY_OK(ShopSettings::write(m_connection, {{CustomerMessages::CountryPrefixKey, "92"}}));
        CustomerLookup::PhoneTyping typing;
        const QString number = QStringLiteral("+923015550101");
        // Starts at "+92301" and adds one key at a time up to the whole number of 13 characters:
        // eight lookups on one object.
        for (qsizetype length = 6; length <= number.size(); ++length)
            QCOMPARE(namesOffered(typing, number.left(length)), QStringList{"Ali"});
        // One digit more than the stored number has, so the customer found a key earlier must be
        // dropped again.
        QCOMPARE(namesOffered(typing, number + u'9'), QStringList{});
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(PhoneLookupTest)
#include "tst_phonelookup.moc"
