// Garment tags from the screens: the order screen's Notes and Print Tags
// and the day book's Print Tags, offered only where the counter prints
// tags; the notes stored beside the order, printed on its tags and its
// receipt.

#include "activelabel.h"
#include "connection.h"
#include "daybookschema.h"
#include "frmdaybook.h"
#include "frmgarmentnotes.h"
#include "garmentnotes.h"
#include "messagerecorder.h"
#include "openwindows.h"
#include "orderscreendriver.h"
#include "reportfixture.h"
#include "schemaversion.h"
#include "screenlauncher.h"
#include "settings.h"
#include "tagsettings.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QTest>

using namespace ReportFixture;
using Label = TagSettings::Label;

// Follows garment tags from the counter's label setting through the order screen and the day book
// to the printed pages. Each test works on order 7, stored by init() with two shirts, a coat and a
// carpet, so a full set is four tags. The label is set before a screen is opened, and a catcher
// for a dialog or report is queued before the click that opens it. Stored notes are read back
// through a separate connection, not from the screen.
class OrderTagsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    OrderScreenDriver m_order;
    Connection m_connection;

    // Fields other than the label are written with their defaults.
    void setLabel(Label label)
    {
        TagSettings tags;
        tags.label = label;
        KELMORA_VERIFY_OK(TagSettings::write(tags));
    }

    // False both for a button that does not exist and for one that is hidden; the order screen may
    // do either. The screen must be open.
    bool shown(const char* label) const
    {
        auto* found = m_order.screen->findChild<ActiveLabel*>(QLatin1String(label));
        return found && found->isVisible();
    }

private slots:
    void init()
    {
        // Closed before the database is made anew, so this connection does not hold on to the old
        // one.
        m_connection.close();
        TestDatabase::recreate();
        KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(DayBookSchema::install(m_connection));
        m_recorder = std::make_unique<MessageRecorder>();
        // tot_qty is the sum of the pieces: 2 + 1 + 1 = 4. "Carpet:1" in other1 is an item's name
        // and its count.
        OrderFixture::insertOrder(QStringLiteral("Ali"),
                                  {{"receipt_no", 7}, {"shirt", 2}, {"coat", 1}, {"other1", "Carpet:1"}, {"tot_qty", 4}});
    }

    void cleanup()
    {
        // Screens go before the recorder, which may still be needed while they close.
        m_order.close();
        OpenWindows::deleteAll();
        m_recorder.reset();
        m_connection.close();
        // Back to the defaults, so a label set by one test does not reach the next.
        KELMORA_VERIFY_OK(TagSettings::write(TagSettings{}));
    }

    void tagButtonsOnlyWhereTheCounterPrintsTags_data()
    {
        QTest::addColumn<Label>("label");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no labels set") << Label::None << false;
        QTest::newRow("50 x 25 mm") << Label::Label50x25 << true;
        QTest::newRow("62 mm roll") << Label::Roll62 << true;
    }

    void tagButtonsOnlyWhereTheCounterPrintsTags()
    {
        QFETCH(Label, label);
        QFETCH(bool, offered);
        setLabel(label);
        m_order.open();
        QCOMPARE(shown("lblNotes"), offered);
        QCOMPARE(shown("lblPrintTags"), offered);
        // A picture of the screen, to look at (KELMORA_PICTURES names the folder).
        if (const QString pictures = qEnvironmentVariable("KELMORA_PICTURES"); !pictures.isEmpty() && offered)
            QVERIFY(m_order.screen->grab().save(pictures + QStringLiteral("/order-screen-tags.png")));
        // A new order has no tags yet: its helps stand there instead.
        m_order.click(QStringLiteral("lblAdd"));
        QVERIFY(!shown("lblNotes"));
        QVERIFY(!shown("lblPrintTags"));

        auto* book = new frmDayBook([] {}, openOrderScreen);
        book->Load();
        // Asks whether the button exists, not whether it is visible: the book is loaded but never
        // shown, so isVisible() would be false either way.
        QCOMPARE(book->findChild<ActiveLabel*>(QStringLiteral("lblPrintTags")) != nullptr, offered);
    }

    void notesAreStoredAndPrintedOnTagsAndReceipt()
    {
        setLabel(Label::Roll62);
        m_order.open();
        QStringList kinds;
        // Queued before the click, because the dialog is run and answered within it. That is also
        // why kinds can be captured by reference.
        m_recorder->driveNextDialog([&kinds](QDialog& dialog) {
            auto* notes = qobject_cast<frmGarmentNotes*>(&dialog);
            if (!notes)
                return int(QDialog::Rejected);
            // Collects the box names to show that just the kinds in this order are offered, one
            // box for both shirts and none for pants.
            for (QLineEdit* box : notes->findChildren<QLineEdit*>())
                kinds << box->objectName();
            notes->noteBox(QStringLiteral("shirt"))->setText(QStringLiteral("  blue, ink on the cuff "));
            notes->noteBox(QStringLiteral("other1"))->setText(QStringLiteral("fringe loose"));
            return int(QDialog::Accepted);
        });
        m_order.click(QStringLiteral("lblNotes"));
        // Sorted so the comparison does not depend on the order in which the boxes were created.
        kinds.sort();
        QCOMPARE(kinds, (QStringList{"txtNote_coat", "txtNote_other1", "txtNote_shirt"}));
        const GarmentNotes::Notes stored = GarmentNotes::of(m_connection, 7).value();
        // The spaces around the shirt's note are gone, and the coat, left empty, has no entry at
        // all.
        QCOMPARE(stored, (GarmentNotes::Notes{{"shirt", "blue, ink on the cuff"}, {"other1", "fringe loose"}}));

        auto tags = catchReport(*m_recorder);
        m_order.click(QStringLiteral("lblPrintTags"));
        QVERIFY2(tags->shown, qPrintable(m_recorder->texts().join(u'\n')));
        // One page for each piece, not for each kind.
        QCOMPARE(tags->pages, 4);
        // Pages are parted by form feeds. The shirts are pages 0 and 1, the coat 2 and the carpet
        // 3, so index 2 reads "3 of 4".
        const QStringList pages = tags->text.split(u'\f');
        QVERIFY2(pages[0].contains(QLatin1String("Piece | 1 of 4  Shirt")) && pages[0].contains(QLatin1String("ink on the cuff")),
                 qPrintable(pages[0]));
        // A garment without a note prints no Note line, rather than an empty one.
        QVERIFY2(pages[2].contains(QLatin1String("Piece | 3 of 4  Coat")) && !pages[2].contains(QLatin1String("Note")),
                 qPrintable(pages[2]));
        QVERIFY2(pages[3].contains(QLatin1String("Piece | 4 of 4  Carpet")) && pages[3].contains(QLatin1String("fringe loose")),
                 qPrintable(pages[3]));

        auto receipt = catchReport(*m_recorder);
        m_order.click(QStringLiteral("lblReport"));
        QVERIFY(receipt->shown);
        // The receipt names each noted kind once, though there are two shirts, and leaves the coat
        // out.
        QVERIFY2(receipt->text.contains(QLatin1String("Notes | Shirt: blue, ink on the cuff; Carpet: fringe loose")),
                 qPrintable(receipt->text));
    }

    // The order is chosen by its receipt number alone; the click has to find it and then print.
    void dayBookPrintsTheTagsOfTheOrderFound()
    {
        setLabel(Label::Label50x25);
        auto* book = new frmDayBook([] {}, openOrderScreen);
        book->Load();
        book->show();
        book->findChild<QLineEdit*>(QStringLiteral("txtReceiptNo"))->setText(QStringLiteral("7"));
        auto tags = catchReport(*m_recorder);
        QTest::mouseClick(book->findChild<ActiveLabel*>(QStringLiteral("lblPrintTags")), Qt::LeftButton);
        QVERIFY2(tags->shown, qPrintable(m_recorder->texts().join(u'\n')));
        QCOMPARE(tags->pages, 4);
        // After printing, the order found is also the book's chosen one.
        QCOMPARE(book->chosenReceipt(), std::optional<qint64>(7));
    }

    void notesOfAShopWithoutTheirTableAskForTheUpgrade()
    {
        setLabel(Label::Label50x25);
        // Dropped after init() has built the shop, and back for the next test, which gets a new
        // database.
        TestDatabase::exec(QStringLiteral("drop table garment_note"));
        m_order.open();
        m_order.click(QStringLiteral("lblNotes"));
        // Exactly one message, which names the command to run.
        QCOMPARE(m_recorder->texts(), QStringList{"This shop's database has no table for the garments' notes yet. To add "
                                                  "it, run: kelmora-admin upgrade"});
        // Its tags print all the same, without notes.
        auto tags = catchReport(*m_recorder);
        m_order.click(QStringLiteral("lblPrintTags"));
        QCOMPARE(tags->pages, 4);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(OrderTagsTest)
#include "tst_ordertags.moc"
