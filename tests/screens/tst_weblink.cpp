/*
 * Feeds address texts to WebLink::open and checks what would reach the desktop. A recording
 * function stands in for the real opener, so a run starts no browser. An address that may open
 * must arrive once and in QUrl's normal form; for a refused one nothing may arrive, and
 * openableUrl must return an invalid URL.
 */
#include "testdatabase.h"
#include "weblink.h"

#include <QTest>

// Which addresses the web link hands to the desktop, and in which form.
class WebLinkTest : public QObject {
    Q_OBJECT

private:
    QList<QUrl> m_opened;

private slots:
    void init()
    {
        m_opened.clear();
        // The lambda captures this object, so it must not stay installed after the test; cleanup
        // replaces it with an empty function.
        WebLink::setOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }

    void cleanup() { WebLink::setOpener({}); }

    void opensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");  // empty: nothing is opened
        QTest::newRow("https") << "https://www.kelmora.example/" << "https://www.kelmora.example/";
        QTest::newRow("http with a path and query") << "http://tandrel.example/shop?x=1&y=2"
                                                   << "http://tandrel.example/shop?x=1&y=2";
        // QUrl turns the scheme into lower case, so the opened form differs from the address
        // given.
        QTest::newRow("scheme in capitals") << "HTTPS://www.kelmora.example/" << "https://www.kelmora.example/";
        QTest::newRow("blanks around") << "  https://www.kelmora.example/ " << "https://www.kelmora.example/";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no scheme") << "www.kelmora.example" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("mailto") << "mailto:shop@kelmora.example" << "";
        QTest::newRow("no host") << "http://" << "";
        QTest::newRow("a command tacked on") << "https://www.kelmora.example/ & rm -rf ~" << "";
        QTest::newRow("a second argument") << "https://www.kelmora.example/ -new-window" << "";
    }

    void opensOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        WebLink::open(address);
        if (opened.isEmpty()) {
            // The refusal is checked twice: the opener was not called, and the URL itself is
            // invalid.
            QVERIFY(m_opened.isEmpty());
            QVERIFY(!WebLink::openableUrl(address).isValid());
            return;
        }
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().toString(), opened);
    }
};

KELMORA_TEST_MAIN(WebLinkTest)
#include "tst_weblink.moc"
