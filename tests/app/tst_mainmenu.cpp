/*
 * Drives the main menu the way a user would and checks what it shows, which window it opens and
 * how it comes back. Before each test function and each data row, init() builds a new database,
 * recorder and menu; cleanup() deletes the windows and then detaches the link opener and the
 * recorder. The tests send mouse moves and clicks through moveOver() and click(), then read the
 * result from slidOut(), shownDescriptions(), topLevel() and the recorder's counts. Windows that
 * go away do so by deferred deletion, so processDeletions() has to run before a test checks that
 * one is gone.
 */
#include "activelabel.h"
#include "frmmain.h"
#include "messagerecorder.h"
#include "openwindows.h"
#include "settings.h"
#include "shapewidget.h"
#include "testdatabase.h"
#include "theme.h"
#include "weblink.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {
// Counts the moves, showings and hidings of the widgets it watches: what
// would flicker on the screen.
class ChangeCounter : public QObject {
public:
    int changes = 0;

    // The counter must outlive its use as a filter but needs no removal: Qt drops an event filter
    // when the filter object is destroyed.
    void watch(QWidget* widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Show || event->type() == QEvent::Hide)
            ++changes;
        // The base class returns false, so the counted events still reach the widget and the menu
        // behaves as it would unwatched.
        return QObject::eventFilter(watched, event);
    }
};

// Object names that belong to one entry: the label that takes the mouse, the shape that slides and
// the text shown beside it. The names follow no common pattern (shpMovCustomer goes with
// lblMovCust), so they are listed and not derived.
struct EntryNames {
    const char* label;
    const char* moving;
    const char* description;
};

// slidOut() and shownDescriptions() report in this order. A new entry in the right column must
// also be named in the condition in slidOut(), or it would be held against the left column's rest
// position and count as slid out while at rest.
constexpr EntryNames Entries[] = {
    {"lblCustomer", "shpMovCustomer", "lblMovCust"},     {"lblEmployee", "shpMovEmployee", "lblMovEmp"},
    {"lblExpend", "shpMovExpend", "lblMovExpend"},       {"lblAbout", "shpMovAbout", "lblMovAbout"},
    {"lblMreport", "shpMovMreport", "lblMovMreport"},    {"lblPassword", "shpMovPassword", "lblMovPassword"},
    {"lblExit", "shpMovExit", "lblMovExit"},             {"lblDayBook", "shpMovDayBook", "lblMovDayBook"},
};

// Left edges of the moving shapes at rest, in twips, the unit that ShapeWidget::left() answers in.
// In pixels, at 15 twips each, they are 40 and 344.
constexpr int LeftColumnRest = 600;
constexpr int RightColumnRest = 5160;
}  // namespace

Q_DECLARE_METATYPE(ShapeWidget::Kind)

class MainMenuTest : public QObject {
    Q_OBJECT

private:
    // Made anew for each test, so the messages, dialogs and exit requests that a test compares are
    // its own.
    std::unique_ptr<MessageRecorder> m_recorder;
    // A QPointer because the menu is deleted during some tests. It turns null by itself then,
    // which the tests use as proof that the old menu is gone.
    QPointer<frmMain> m_menu;
    // Addresses handed to the opener that init() installs, in the order they came; no browser is
    // started by that opener.
    QList<QUrl> m_opened;

    // Searches the whole tree below the parent and needs both the name and the type to match. A
    // missing widget ends the run through qFatal, so callers may use the result without a null
    // check. Asking for plain QWidget accepts a widget of whatever class.
    template <typename T>
    T* child(QWidget* parent, const char* name)
    {
        T* found = parent->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    ActiveLabel* label(const char* name) { return child<ActiveLabel>(m_menu, name); }
    ShapeWidget* shape(const char* name) { return child<ShapeWidget>(m_menu, name); }
    QLabel* description(const char* name) { return child<QLabel>(m_menu, name); }

    // Finds hidden windows as well as visible ones, and also a window that is due for deletion but
    // not yet deleted. Call processDeletions() first when the answer is meant to show that a
    // window is gone.
    static QWidget* topLevel(const char* name)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String(name))
                return window;
        }
        return nullptr;
    }

    // deleteLater() normally takes effect when control returns to the event loop, which does not
    // happen in the middle of a test function. Sending the deferred deletions by hand makes them
    // happen here, for all objects that wait for one.
    static void processDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A mouse move as the window system reports it: to the window, which
    // hands it to whatever lies under the mouse.
    static void moveOver(QWidget* widget, QPoint at = QPoint())
    {
        // The point is given in the widget's own coordinates and mapped to the window's. A null
        // point means the widget's centre, so (0, 0) cannot be asked for as a corner. The window
        // must already have been created natively, or it has no window handle.
        QWidget* window = widget->window();
        QTest::mouseMove(window->windowHandle(), widget->mapTo(window, at.isNull() ? widget->rect().center() : at));
    }
    // Between the columns, under the band.
    void moveOverBackground(QPoint at = QPoint(282, 100)) { moveOver(m_menu, at); }

    // Moves the mouse there first, as a real click would. That move is what slides an entry out,
    // so tests can expect the clicked entry to be the one slid out afterwards.
    void click(QWidget* target)
    {
        moveOver(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // The entries slid out ("lblMreport", ...) and the descriptions shown.
    QStringList slidOut()
    {
        QStringList out;
        for (const EntryNames& entry : Entries) {
            // The column decides which rest position applies: the three names here rest at 5160,
            // the others at 600. An entry counts as slid out as soon as its left edge differs from
            // that, even if it has not gone the full 1800 twips.
            const int rest = QByteArray(entry.label) == "lblMreport" || QByteArray(entry.label) == "lblPassword"
                                     || QByteArray(entry.label) == "lblExit"
                                 ? RightColumnRest
                                 : LeftColumnRest;
            if (shape(entry.moving)->left() != rest)
                out << QLatin1String(entry.label);
        }
        return out;
    }
    QStringList shownDescriptions()
    {
        QStringList shown;
        for (const EntryNames& entry : Entries) {
            // isVisible() is false for every child of a hidden window, so the list is meaningful
            // only while the menu itself is showing.
            if (description(entry.description)->isVisible())
                shown << QLatin1String(entry.description);
        }
        return shown;
    }

    // A failed QVERIFY returns from this helper alone. The failure is recorded, but the calling
    // test goes on with its next line.
    void verifyAtRest()
    {
        QVERIFY(slidOut().isEmpty());
        QVERIFY(shownDescriptions().isEmpty());
    }

private slots:
    void init()
    {
        // The database, the recorder and the opener are in place before the menu is built, so
        // whatever it does on opening already meets the test's versions.
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
        m_opened.clear();
        // Returning true tells the caller that the address was opened. The lambda holds this
        // object, and cleanup() replaces it with an empty opener after the test.
        WebLink::setOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        m_menu = frmMain::showFresh();
        // The moves go to the native window, so it has to be on the screen first. If the wait
        // fails, Qt Test skips the test function.
        QVERIFY(QTest::qWaitForWindowExposed(m_menu));
        // Parks the mouse left of the left column, which starts at x 40, so that each test begins
        // off the entries wherever the previous one left the mouse.
        moveOverBackground(QPoint(10, 300));
    }

    void cleanup()
    {
        // deleteAll() is followed by processDeletions() so that the windows are really gone while
        // the opener and the recorder still exist. Releasing those two first could leave a closing
        // window without them.
        OpenWindows::deleteAll();
        processDeletions();
        WebLink::setOpener({});
        m_recorder.reset();
    }

    void menuIsABorderlessWindowOfItsOwn()
    {
        QCOMPARE(m_menu->objectName(), QStringLiteral("frmMain"));
        // 8460 by 5865 twips: 5040 grown below the left column for the
        // day book's entry, every other entry where it was.
        QCOMPARE(m_menu->size(), QSize(564, 391));
        QVERIFY(m_menu->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(m_menu->windowType(), Qt::Window);
        QCOMPARE(m_menu->palette().color(QPalette::Window), Theme::WindowBackground);
        auto* title = child<QLabel>(m_menu, "Label1");
        QCOMPARE(title->text(), QStringLiteral("Kelmora DB"));
        QCOMPARE(title->font().pointSizeF(), 36.0);
        QVERIFY(title->font().bold());
        QCOMPARE(label("lblWWW")->text(), QString::fromLatin1(AppSettings::DefaultWebAddress));
        QVERIFY(label("lblWWW")->font().bold());
    }

    // Qt Test runs the function of the same name without "_data" once for each row. The positions
    // are in twips. The still shape has a column of its own because its name cannot be told from
    // the moving one: P Rerpot pairs shpStillYreport with shpMovMreport.
    void entriesAreAsDesigned_data()
    {
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stillName");
        QTest::addColumn<QString>("movingName");
        QTest::addColumn<int>("restLeft");
        QTest::addColumn<int>("outLeft");
        QTest::addColumn<QString>("descriptionName");
        QTest::addColumn<QString>("descriptionText");
        QTest::addColumn<QPoint>("still");        // twips
        QTest::addColumn<QPoint>("description");  // twips

        QTest::newRow("Customer") << "lblCustomer" << "Customer " << "shpStillCustomer" << "shpMovCustomer" << 600
                                  << 2400 << "lblMovCust" << "All Customers Info can be Entered and Quered here.  "
                                  << QPoint(600, 1590) << QPoint(3000, 1680);
        QTest::newRow("Employee") << "lblEmployee" << "Employee" << "shpStillEmployee" << "shpMovEmployee" << 600
                                  << 2400 << "lblMovEmp" << "All Employees Info can be Entered and Quered here.  "
                                  << QPoint(600, 2400) << QPoint(3000, 2520);
        QTest::newRow("Expenditure") << "lblExpend" << "Expenditure" << "shpStillExpend" << "shpMovExpend" << 600
                                     << 2400 << "lblMovExpend"
                                     << "All Expenditure Info can be Entered and Quered here.  " << QPoint(600, 3255)
                                     << QPoint(3000, 3360);
        QTest::newRow("About") << "lblAbout" << "About" << "shpStillAbout" << "shpMovAbout" << 600 << 2400
                               << "lblMovAbout" << "Gee What will Happen If I click this Button !" << QPoint(600, 4080)
                               << QPoint(3000, 4200);
        QTest::newRow("P Rerpot") << "lblMreport" << "P Rerpot" << "shpStillYreport" << "shpMovMreport" << 5160
                                  << 3360 << "lblMovMreport" << "Graphical Performance Report Here.   "
                                  << QPoint(5520, 1560) << QPoint(3600, 1680);
        QTest::newRow("Password") << "lblPassword" << "Password" << "shpStillPassword" << "shpMovPassword" << 5160
                                  << 3360 << "lblMovPassword" << "You can change Admin Password Here."
                                  << QPoint(5520, 2400) << QPoint(3600, 2520);
        QTest::newRow("Exit") << "lblExit" << "Exit" << "shpStillExit" << "shpMovExit" << 5160 << 3360
                              << "lblMovExit" << "Good Bye! Have a Nice Day." << QPoint(5520, 3240)
                              << QPoint(3600, 3360);
        QTest::newRow("Day Book") << "lblDayBook" << "Day Book" << "shpStillDayBook" << "shpMovDayBook" << 600 << 2400
                                  << "lblMovDayBook" << "The day's orders, payments and takings here."
                                  << QPoint(600, 4905) << QPoint(3000, 5025);
    }

    void entriesAreAsDesigned()
    {
        QFETCH(QString, labelName);
        QFETCH(QString, caption);
        QFETCH(QString, stillName);
        QFETCH(QString, movingName);
        QFETCH(int, restLeft);
        QFETCH(int, outLeft);
        QFETCH(QString, descriptionName);
        QFETCH(QString, descriptionText);
        QFETCH(QPoint, still);
        QFETCH(QPoint, description);
        // Integer division drops a remainder, but the numbers in the table divide evenly: 2295
        // gives 153, 615 gives 41 and 2655 gives 177.
        const auto px = [](int twips) { return twips / 15; };

        // Looks the widgets up directly and not through child(), so a wrong name fails this row
        // and the remaining rows still run.
        auto* entry = m_menu->findChild<ActiveLabel*>(labelName);
        auto* stillShape = m_menu->findChild<ShapeWidget*>(stillName);
        auto* movingShape = m_menu->findChild<ShapeWidget*>(movingName);
        auto* descriptionLabel = m_menu->findChild<QLabel*>(descriptionName);
        QVERIFY(entry && stillShape && movingShape && descriptionLabel);

        QCOMPARE(entry->text(), caption);
        QCOMPARE(entry->font().pointSizeF(), 9.75);
        QVERIFY(entry->font().bold());
        QCOMPARE(entry->size(), QSize(px(2295), px(495)));
        QCOMPARE(entry->geometry().center(), stillShape->geometry().center());

        QCOMPARE(stillShape->geometry(), QRect(px(still.x()), px(still.y()), px(2295), px(615)));
        QCOMPARE(stillShape->kind(), ShapeWidget::Kind::RoundedRectangle);
        QCOMPARE(stillShape->fillColor(), Theme::Band);
        QCOMPARE(stillShape->borderColor(), Theme::Outline);
        QCOMPARE(stillShape->borderWidth(), 3);

        // The moving shape is 24 pixels wider than the still one and shares its top. At rest it
        // therefore sticks out on one side: to the right in the left column, to the left in the
        // right column.
        QCOMPARE(movingShape->geometry(), QRect(px(restLeft), px(still.y()), px(2655), px(615)));
        QCOMPARE(movingShape->kind(), ShapeWidget::Kind::RoundedRectangle);
        QCOMPARE(movingShape->fillColor(), Theme::SlidingShape);
        QCOMPARE(movingShape->borderColor(), Theme::Band);
        QCOMPARE(movingShape->borderWidth(), 3);
        // Checks the table itself: both columns slide by 1800 twips towards the middle, 600 to
        // 2400 and 5160 to 3360.
        QCOMPARE(qAbs(outLeft - restLeft), 1800);

        QCOMPARE(descriptionLabel->text(), descriptionText);
        // Wide enough for each description to take two lines in the
        // menu's font; it still ends on the slid-out shape.
        QCOMPARE(descriptionLabel->geometry(),
                 QRect(px(description.x()), px(description.y()), px(2040), px(495)));
        QVERIFY(descriptionLabel->isHidden());

        // The entry label alone takes the mouse; in front of its still
        // shape, which is in front of the moving one.
        QCOMPARE(m_menu->childAt(stillShape->geometry().center()), entry);
        const QRect moving = movingShape->geometry();
        const QRect stillRect = stillShape->geometry();
        // Picks the middle of the strip where the moving shape shows beside the still one. For a
        // left entry the right edges are 192 and 216, giving x 204. For a right entry both right
        // edges are 520, so the left edges 344 and 368 are used, giving 356. childAt() finding
        // nothing there shows that the shape lets the mouse through to the menu.
        const int stripX = moving.right() > stillRect.right() ? (stillRect.right() + moving.right()) / 2
                                                              : (moving.left() + stillRect.left()) / 2;
        QCOMPARE(m_menu->childAt(QPoint(stripX, moving.center().y())), nullptr);

        moveOver(entry);
        // left() answers in twips while x() and y() answer in pixels, so outLeft is compared as it
        // stands and the still shape's position goes through px().
        QCOMPARE(movingShape->left(), outLeft);
        QCOMPARE(movingShape->y(), px(still.y()));
        QVERIFY(descriptionLabel->isVisible());
        QCOMPARE(stillShape->x(), px(still.x()));
        QCOMPARE(stillShape->fillColor(), Theme::Band);
        QCOMPARE(movingShape->fillColor(), Theme::SlidingShape);
    }

    void movingWithinAnEntryDoesNotRepeatTheSlide()
    {
        ActiveLabel* employee = label("lblEmployee");
        // The slide happens before the counter is attached, so that only changes caused by moving
        // on within the label are counted. The label is 153 by 33 pixels, which keeps the three
        // points used here inside it.
        moveOver(employee, QPoint(10, 10));
        ChangeCounter counter;
        for (const EntryNames& entry : Entries) {
            counter.watch(shape(entry.moving));
            counter.watch(description(entry.description));
        }
        moveOver(employee, QPoint(60, 15));
        moveOver(employee, QPoint(120, 20));
        QCOMPARE(counter.changes, 0);
        QCOMPARE(slidOut(), QStringList{QStringLiteral("lblEmployee")});
        QCOMPARE(shownDescriptions(), QStringList{QStringLiteral("lblMovEmp")});
    }

    void reachingAnotherEntrySwapsTheSlide()
    {
        // The mouse goes from label to label with no background in between, so the new entry
        // itself has to put the old one back. Both directions between the columns are tried.
        moveOver(label("lblExpend"));
        moveOver(label("lblPassword"));
        QCOMPARE(slidOut(), QStringList{QStringLiteral("lblPassword")});
        QCOMPARE(shownDescriptions(), QStringList{QStringLiteral("lblMovPassword")});
        moveOver(label("lblCustomer"));
        QCOMPARE(slidOut(), QStringList{QStringLiteral("lblCustomer")});
        QCOMPARE(shownDescriptions(), QStringList{QStringLiteral("lblMovCust")});
    }

    void backgroundPutsEverythingBack_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::newRow("between the columns") << QPoint(282, 100);
        QTest::newRow("on the title") << QPoint(100, 40);
        // A shape takes no mouse: beside its label it is background.
        QTest::newRow("on a slid-out shape") << QPoint(210, 170);
    }

    void backgroundPutsEverythingBack()
    {
        QFETCH(QPoint, where);
        // Passing over the link first colours it, so the last check can see that the background
        // resets the colour along with the slide.
        moveOver(label("lblWWW"));
        moveOver(label("lblEmployee"));
        QCOMPARE(slidOut().size(), 1);
        moveOverBackground(where);
        verifyAtRest();
        QCOMPARE(label("lblWWW")->textColor(), Theme::Black);
    }

    void linkStaysBlueUntilTheBackground()
    {
        ActiveLabel* link = label("lblWWW");
        // The menu from init() has already had the mouse over its background, which may have set
        // the link's colour. A second menu that is never shown still has the colour it was built
        // with.
        auto* fresh = new frmMain;
        QCOMPARE(fresh->findChild<ActiveLabel*>(QStringLiteral("lblWWW"))->textColor(),
                 QApplication::palette().color(QPalette::WindowText));
        delete fresh;

        moveOver(link);
        QCOMPARE(link->textColor(), Theme::LinkHover);
        moveOver(label("lblExit"));
        // Reaching an entry does not reset the link. Only the move over the background further
        // down turns it black.
        QCOMPARE(link->textColor(), Theme::LinkHover);
        QCOMPARE(slidOut(), QStringList{QStringLiteral("lblExit")});
        moveOverBackground();
        QCOMPARE(link->textColor(), Theme::Black);
    }

    void linkOpensTheConfiguredAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("opened");
        QTest::newRow("web address") << "https://shop.tandrel.example/kelmora" << 1;
        QTest::newRow("not a web address") << "file:///etc/passwd" << 0;
    }

    void linkOpensTheConfiguredAddress()
    {
        QFETCH(QString, address);
        QFETCH(int, opened);
        AppSettings::storeWebAddress(address);
        // The address must be stored before the menu is built, so the one from init() is thrown
        // away and a new one made. Deleting through the QPointer also clears it.
        delete m_menu;
        m_menu = frmMain::showFresh();
        QCOMPARE(label("lblWWW")->text(), address);
        click(label("lblWWW"));
        QCOMPARE(m_opened.size(), opened);
        // The row that must not open leaves the list empty, and first() may not be called on an
        // empty list. The refusal is silent: no message is recorded and the menu stays.
        if (opened)
            QCOMPARE(m_opened.first(), QUrl(address));
        QVERIFY(m_recorder->messages.isEmpty());
        QVERIFY(m_menu->isVisible());
    }

    void performanceReportHidesTheMenuUntilBack()
    {
        click(label("lblMreport"));
        QVERIFY(m_menu->isHidden());
        QWidget* graph = topLevel("frmMGraph");
        QVERIFY(graph && graph->isVisible());

        // Clicks without a mouse move over the menu, so the menu's slid-out entry is left as it
        // was when the menu hid.
        QTest::mouseClick(child<QWidget>(graph, "lblBack"), Qt::LeftButton);
        processDeletions();
        QVERIFY(!topLevel("frmMGraph"));
        QVERIFY(m_menu->isVisible());
        // As it was when it hid.
        QCOMPARE(slidOut(), QStringList{QStringLiteral("lblMreport")});
        QCOMPARE(shownDescriptions(), QStringList{QStringLiteral("lblMovMreport")});
    }

    // The two flags choose one of three ways out: Back, destruction of the native window, or, with
    // both false, an ordinary close().
    void dayBookHidesTheMenuUntilBack_data()
    {
        QTest::addColumn<bool>("byBack");
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("Back") << true << false;
        QTest::newRow("closed by the window system") << false << false;
        QTest::newRow("its window destroyed") << false << true;
    }

    void dayBookHidesTheMenuUntilBack()
    {
        QFETCH(bool, byBack);
        QFETCH(bool, destroyed);
        click(label("lblDayBook"));
        QVERIFY(m_menu->isHidden());
        QWidget* book = topLevel("frmDayBook");
        QVERIFY(book && book->isVisible());
        // The four tables only: the day book says how to add its own.
        QVERIFY(child<QLabel>(book, "lblNoDayBook")->isVisible());
        QVERIFY(m_recorder->messages.isEmpty());

        if (byBack) {
            QTest::mouseClick(child<QWidget>(book, "lblBack"), Qt::LeftButton);
        } else if (destroyed) {
            book->windowHandle()->destroy();
            // Whatever the destruction has queued is delivered first; the deletions that this may
            // ask for are then carried out by processDeletions().
            QCoreApplication::sendPostedEvents();
        } else {
            book->close();
        }
        processDeletions();
        QVERIFY(!topLevel("frmDayBook"));
        QVERIFY(m_menu->isVisible());
        QCOMPARE(slidOut(), QStringList{QStringLiteral("lblDayBook")});
        // Leaving the day book by any of the three ways must not be taken for leaving the program.
        QCOMPARE(m_recorder->exitRequests, 0);
    }

    void passwordHidesTheMenuUntilTheDialogCloses_data()
    {
        QTest::addColumn<bool>("byOk");
        QTest::newRow("close box") << false;
        QTest::newRow("OK") << true;
    }

    void passwordHidesTheMenuUntilTheDialogCloses()
    {
        QFETCH(bool, byOk);
        TestDatabase::exec(QStringLiteral("insert into security (password) values ('Secret1')"));
        click(label("lblPassword"));
        QVERIFY(m_menu->isHidden());
        QWidget* dialog = topLevel("frmPassword");
        QVERIFY(dialog && dialog->isVisible());
        // The dialog keeps the menu out of the way by hiding it, not by being modal, so click()
        // returns while the dialog is still open and the test can go on to use it.
        QVERIFY(!dialog->isModal());

        if (byOk)
            QTest::mouseClick(child<QWidget>(dialog, "cmdOK"), Qt::LeftButton);
        else
            dialog->close();
        processDeletions();
        QVERIFY(!topLevel("frmPassword"));
        QVERIFY(m_menu->isVisible());
        QCOMPARE(slidOut(), QStringList{QStringLiteral("lblPassword")});
        QCOMPARE(shownDescriptions(), QStringList{QStringLiteral("lblMovPassword")});
        // OK brings up one message before the dialog goes; the close box brings up none.
        QCOMPARE(m_recorder->messages.size(), byOk ? 1 : 0);
    }

    void passwordAgainBringsTheOpenDialogToTheFront()
    {
        // OK fails on a missing data source: the dialog stays open beside
        // the menu, which OK has shown again.
        TestDatabase::removeDataSource();
        click(label("lblPassword"));
        QWidget* dialog = topLevel("frmPassword");
        QVERIFY(dialog);
        QTest::mouseClick(child<QWidget>(dialog, "cmdOK"), Qt::LeftButton);
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY(dialog->isVisible());
        QVERIFY(m_menu->isVisible());

        click(label("lblPassword"));
        // Deletions are carried out before counting, so the count and the comparison of pointers
        // show that the same dialog was used again and not replaced by a new one.
        processDeletions();
        int dialogs = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            dialogs += window->objectName() == QLatin1String("frmPassword") ? 1 : 0;
        QCOMPARE(dialogs, 1);
        QCOMPARE(topLevel("frmPassword"), dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(m_menu->isHidden());
        // The window system activates a window in its own time, so this check is repeated until it
        // holds or times out.
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
    }

    void recordScreensCloseTheMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::newRow("Customer") << "lblCustomer" << "frmCustomer";
        QTest::newRow("Employee") << "lblEmployee" << "frmEmp";
        QTest::newRow("Expenditure") << "lblExpend" << "frmExpenditure";
    }

    void recordScreensCloseTheMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        // The byte array made by toLatin1() lives until the end of the full statement, so its
        // pointer may be passed on here but must not be kept in a variable.
        click(label(entry.toLatin1().constData()));
        processDeletions();
        // Unlike the graph, day book and password windows, a record screen replaces the menu: the
        // old one is deleted, not hidden, and this must happen without an exit request.
        QVERIFY(!m_menu);
        QWidget* opened = topLevel(screen.toLatin1().constData());
        QVERIFY(opened && opened->isVisible());
        QCOMPARE(m_recorder->exitRequests, 0);
    }

    void backFromTheOrderScreenBuildsAFreshMenu()
    {
        moveOver(label("lblWWW"));
        click(label("lblCustomer"));
        processDeletions();
        QWidget* orders = topLevel("frmCustomer");
        QVERIFY(orders);
        QTest::mouseClick(child<QWidget>(orders, "lblBack"), Qt::LeftButton);
        processDeletions();
        QVERIFY(!topLevel("frmCustomer"));

        m_menu = qobject_cast<frmMain*>(topLevel("frmMain"));
        QVERIFY(m_menu && m_menu->isVisible());
        verifyAtRest();
        // The link had the hover colour in the old menu. Finding the palette's colour, and not the
        // black that the background sets, shows that this menu is newly built.
        QCOMPARE(label("lblWWW")->textColor(), QApplication::palette().color(QPalette::WindowText));
        QCOMPARE(m_recorder->exitRequests, 0);
    }

    // The window system's close (the close box, Alt+F4, the task bar) takes
    // each screen where its Back goes: a record screen to a fresh menu, the
    // graph screen to the menu it hid. So does its window destroyed under it.
    void closedByTheWindowSystemReturnsToTheMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("freshMenu");
        QTest::addColumn<bool>("destroyed");
        // Gives eight rows, four screens each closed in two ways. addRow() formats the name, for
        // example "graph screen, its window destroyed", so that each row can be told apart.
        for (const bool destroyed : {false, true}) {
            const char* how = destroyed ? ", its window destroyed" : "";
            QTest::addRow("order screen%s", how) << "lblCustomer" << "frmCustomer" << true << destroyed;
            QTest::addRow("employee screen%s", how) << "lblEmployee" << "frmEmp" << true << destroyed;
            QTest::addRow("expenditure screen%s", how) << "lblExpend" << "frmExpenditure" << true << destroyed;
            QTest::addRow("graph screen%s", how) << "lblMreport" << "frmMGraph" << false << destroyed;
        }
    }

    void closedByTheWindowSystemReturnsToTheMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        QFETCH(bool, freshMenu);
        QFETCH(bool, destroyed);
        moveOver(label(entry.toLatin1().constData()));
        click(label(entry.toLatin1().constData()));
        processDeletions();
        // A QPointer, so that the later check can see the screen's deletion. A plain pointer would
        // be left dangling.
        const QPointer<QWidget> opened = topLevel(screen.toLatin1().constData());
        QVERIFY(opened && opened->isVisible());

        if (destroyed) {
            opened->windowHandle()->destroy();
            QCoreApplication::sendPostedEvents();
        } else {
            // Closes through the native window and not through QWidget::close(), the path that a
            // close from the window system takes.
            QVERIFY(opened->windowHandle()->close());
        }
        processDeletions();
        QVERIFY(!opened);
        QCOMPARE(m_recorder->exitRequests, 0);
        // One menu must exist in both cases. A second would mean that a new menu was built beside
        // the hidden one, or that the old one survived.
        int menus = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            menus += window->objectName() == QLatin1String("frmMain") ? 1 : 0;
        QCOMPARE(menus, 1);
        if (freshMenu) {
            QVERIFY(!m_menu);
            m_menu = qobject_cast<frmMain*>(topLevel("frmMain"));
            QVERIFY(m_menu && m_menu->isVisible());
            verifyAtRest();
        } else {
            QVERIFY(m_menu && m_menu->isVisible());
            QCOMPARE(slidOut(), QStringList{entry});
        }
    }

    void closingTheMenuEndsTheProgram()
    {
        // Here the same kind of close that sends other screens back to the menu asks for the
        // program's end. The recorder counts the request and the test process runs on.
        QVERIFY(m_menu->windowHandle()->close());
        QCOMPARE(m_recorder->exitRequests, 1);
    }

    void destroyingTheMenusWindowEndsTheProgram()
    {
        m_menu->windowHandle()->destroy();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_recorder->exitRequests, 1);
    }

    // The menu opens in the middle of the screen, and so do the windows it
    // hides itself for.
    void graphAndPasswordOpenCentredLikeTheMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("graph screen") << "lblMreport" << "frmMGraph";
        QTest::newRow("change of password") << "lblPassword" << "frmPassword";
    }

    void graphAndPasswordOpenCentredLikeTheMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        // Taken before the click, while the menu is showing, and then used as the target for both
        // windows.
        const QPoint middle = m_menu->screen()->availableGeometry().center();
        QVERIFY2((m_menu->geometry().center() - middle).manhattanLength() <= 2, "the menu");
        click(label(entry.toLatin1().constData()));
        QWidget* opened = topLevel(window.toLatin1().constData());
        QVERIFY(opened && opened->isVisible());
        // Placed before it is shown, when its frame is not yet known: off by
        // no more than the frame the window system adds.
        const QSize frame = opened->frameGeometry().size() - opened->size();
        const QPoint off = opened->frameGeometry().center() - middle;
        QVERIFY2(qAbs(off.x()) <= frame.width() / 2 + 1 && qAbs(off.y()) <= frame.height() / 2 + 1,
                 qPrintable(QStringLiteral("%1 off by %2,%3")
                                .arg(window)
                                .arg(off.x())
                                .arg(off.y())));
    }

    void aboutRunsModallyOverTheVisibleMenu()
    {
        QString title;
        bool menuVisible = false;
        QWidget* parent = nullptr;
        // The function runs while the dialog is open, inside click(), so it copies what it sees
        // into locals that are checked afterwards. The check macros leave by a plain return and
        // cannot be used in a lambda that returns int. Its Rejected result ends the dialog, and
        // click() can return.
        m_recorder->driveNextDialog([&](QDialog& dialog) {
            title = dialog.windowTitle();
            menuVisible = m_menu->isVisible();
            parent = dialog.parentWidget();
            return int(QDialog::Rejected);
        });
        click(label("lblAbout"));
        QCOMPARE(m_recorder->dialogs, QStringList{QStringLiteral("frmAbout")});
        QCOMPARE(title, QStringLiteral("Tandrel"));
        QVERIFY(menuVisible);
        QCOMPARE(parent, m_menu.data());
        QVERIFY(m_menu->isVisible());
        QCOMPARE(slidOut(), QStringList{QStringLiteral("lblAbout")});
    }

    void exitEndsTheProgram()
    {
        click(label("lblExit"));
        QCOMPARE(m_recorder->exitRequests, 1);
    }

    void draggingTheBackgroundMovesTheMenu()
    {
        const QPoint start = m_menu->pos();
        QWindow* window = m_menu->windowHandle();
        QTest::mouseMove(window, QPoint(280, 95));
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(280, 95));
        QTest::mouseMove(window, QPoint(300, 90));
        // Points are relative to the window, which has moved by (20, -5) by now. The place on the
        // screen that was (300, 90) before the move is therefore (280, 95) again, so the release
        // happens where the drag ended and adds no movement.
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(280, 95));
        QCOMPARE(m_menu->pos(), start + QPoint(20, -5));
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included here, after the class.
KELMORA_TEST_MAIN(MainMenuTest)
#include "tst_mainmenu.moc"
