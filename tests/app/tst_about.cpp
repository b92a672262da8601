/*
 * Drives the about box as a user would: each test gets a fresh shop database, a message recorder
 * and an open window, then reads the labels, moves the mouse or clicks the link. Web addresses go
 * to an opener set by the test, which notes each one in m_opened and answers with m_browserStarts,
 * so no browser is started. Widgets are found by object name, and a lookup gives null when a name
 * no longer fits.
 */
#include "activelabel.h"
#include "frmabout.h"
#include "messagerecorder.h"
#include "settings.h"
#include "testdatabase.h"
#include "theme.h"
#include "weblink.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

class AboutTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    std::unique_ptr<frmAbout> m_box;
    QList<QUrl> m_opened;
    // What the opener answers; false plays a computer on which no browser starts.
    bool m_browserStarts = true;

    ActiveLabel* link() { return m_box->findChild<ActiveLabel*>(QStringLiteral("Label1")); }
    QLabel* label(const char* name) { return m_box->findChild<QLabel*>(QLatin1String(name)); }

    // A mouse move as the window system reports it: to the window, which
    // hands it to whatever lies under the mouse.
    static void moveOver(QWidget* widget, QPoint at = QPoint())
    {
        QWidget* window = widget->window();
        // mapTo turns the widget's point into the window's. A null point stands for the centre, so
        // the corner (0, 0) itself cannot be asked for.
        QTest::mouseMove(window->windowHandle(), widget->mapTo(window, at.isNull() ? widget->rect().center() : at));
    }

    void openBox()
    {
        // The new box is built before the old one is destroyed, so two exist for a moment when a
        // test opens it again.
        m_box = std::make_unique<frmAbout>();
        m_box->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    }

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        m_opened.clear();
        m_browserStarts = true;
        WebLink::setOpener([this](const QUrl& url) {
            m_opened << url;
            return m_browserStarts;
        });
        openBox();
    }

    void cleanup()
    {
        // The box goes first, while the opener and the recorder are still in place. The opener
        // captures this object and is taken out before the next test sets its own.
        m_box.reset();
        WebLink::setOpener({});
        m_recorder.reset();
    }

    void boxIsAsDesigned()
    {
        QCOMPARE(m_box->objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(m_box->windowTitle(), QStringLiteral("Tandrel"));
        // At 15 twips to the pixel, 3870 / 15 = 258 and 3195 / 15 = 213. Equal minimum and maximum
        // sizes keep the window from being resized.
        QCOMPARE(m_box->size(), QSize(258, 213));  // 3870 by 3195 twips
        QCOMPARE(m_box->minimumSize(), m_box->maximumSize());
        QCOMPARE(m_box->windowType(), Qt::Window);
        QVERIFY(m_box->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!m_box->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!m_box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(m_box->palette().color(QPalette::Window), Theme::White);

        QLabel* image = label("Image1");
        QCOMPARE(image->size(), QSize(160, 45));  // 2400 by 675 twips
        QVERIFY(!image->pixmap().isNull());
        QCOMPARE(link()->text(), QString::fromLatin1(AppSettings::DefaultWebAddress));
        QVERIFY(link()->font().bold());
        QCOMPARE(label("Label2")->text(), QString::fromLatin1(frmAbout::ProgrammerLine));
        QCOMPARE(label("Label3")->text(), QString::fromLatin1(frmAbout::Notice));
        // Top to bottom: picture, link, programmer, notice.
        QVERIFY(image->geometry().bottom() < link()->y());
        QVERIFY(link()->geometry().bottom() < label("Label2")->y());
        QVERIFY(label("Label2")->geometry().bottom() < label("Label3")->y());
        QVERIFY(label("Label3")->height() >= 4 * label("Label3")->fontMetrics().lineSpacing());
        QVERIFY(label("Label3")->geometry().bottom() < m_box->height());
    }

    void longAddressIsShownWhole()
    {
        AppSettings::storeWebAddress(QStringLiteral("https://shop.tandrel.example/"));
        // Opened again so that the box is built with the address just stored.
        openBox();
        QVERIFY(link()->fontMetrics().horizontalAdvance(link()->text()) <= link()->width());
        AppSettings::storeWebAddress(QStringLiteral("https://t.example/"));
        openBox();
        QCOMPARE(link()->font().pointSizeF(), 13.5);
    }

    void linkIsBlueUnderTheMouseAndBlackOnTheBackground()
    {
        // Before the mouse has been there the link has the palette's text colour; after the mouse
        // has left, Theme::Black is expected.
        QCOMPARE(link()->textColor(), QApplication::palette().color(QPalette::WindowText));
        moveOver(link());
        QCOMPARE(link()->textColor(), Theme::LinkHover);
        moveOver(link(), QPoint(5, 5));
        QCOMPARE(link()->textColor(), Theme::LinkHover);
        moveOver(m_box.get(), QPoint(5, 5));
        QCOMPARE(link()->textColor(), Theme::Black);
        moveOver(link());
        moveOver(label("Label3"));
        QCOMPARE(link()->textColor(), Theme::Black);
    }

    void clickingTheLinkOpensTheAddress_data()
    {
        QTest::addColumn<bool>("browserStarts");
        QTest::newRow("browser starts") << true;
        QTest::newRow("no browser") << false;
    }

    void clickingTheLinkOpensTheAddress()
    {
        QFETCH(bool, browserStarts);
        m_browserStarts = browserStarts;
        QTest::mouseClick(link(), Qt::LeftButton);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QString::fromLatin1(AppSettings::DefaultWebAddress))});
        // A browser that does not start is passed over in silence: no message is recorded and the
        // box stays open.
        QVERIFY(m_recorder->messages.isEmpty());
        QVERIFY(m_box->isVisible());
    }
};

KELMORA_TEST_MAIN(AboutTest)
#include "tst_about.moc"
