/*
 * Opens the program's windows one by one from a single table and checks their frame, icon, command
 * buttons and captions. The data functions pass only an index into windows(); the test then calls
 * that row's open function and gets an OpenWindow, which destroys the window when the test
 * returns. commandButtons() is looked up by the same window names and drives the key tests, while
 * another test compares it with the buttons really found. For the captions, captionPlace works out
 * the text and its box for a label, group or button, and everyCaptionFitsItsBox measures one
 * against the other.
 */
#include "activelabel.h"
#include "fonts.h"
#include "frmabout.h"
#include "frmcriteria.h"
#include "frmcustomer.h"
#include "frmcustomerorders.h"
#include "frmdaybook.h"
#include "frmemp.h"
#include "frmempsearch.h"
#include "frmexpenditure.h"
#include "frmexpendrptcrit.h"
#include "frmexpendsearch.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "frmmgraph.h"
#include "frmpassword.h"
#include "frmpricelist.h"
#include "frmreportcriteria.h"
#include "messagerecorder.h"
#include "programwindow.h"
#include "reportwindow.h"
#include "screenlauncher.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// A window opened for the check, with whatever must outlive it (a search
// needs its record screen).
struct OpenWindow {
    // Holds the window itself, or for a search the record screen beneath it. The other member is a
    // plain pointer and must not be used once this one is gone.
    std::unique_ptr<QWidget> owner;
    QWidget* window;
};

OpenWindow alone(QWidget* window)
{
    return {std::unique_ptr<QWidget>(window), window};
}

template <typename Screen>
OpenWindow loaded()
{
    // The braces pass a default-made argument. A helper that returns a value cannot use QVERIFY,
    // so a failed Load stops the whole run through qFatal.
    auto* screen = new Screen({});
    if (!screen->Load())
        qFatal("%s did not load", Screen::staticMetaObject.className());
    return alone(screen);
}

// A search dialog over its loaded record screen.
template <typename Screen, typename Search>
OpenWindow searchOver()
{
    OpenWindow screen = loaded<Screen>();
    // The cast from QWidget is unchecked, so Screen must derive from RecordScreen. Moving the
    // owner afterwards hands over the pointer only; the widget stays where it is and the search's
    // reference to it holds.
    auto* search = new Search(*static_cast<RecordScreen*>(screen.window), screen.window);
    return OpenWindow{std::move(screen.owner), search};
}

OpenWindow reportWindow()
{
    ReportDocument document(QStringLiteral("Kelmora DB              -Tandrel"),
                            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    // One page without content, so that the window has something to show.
    document.addPage({});
    return alone(new ReportWindow(std::move(document)));
}

// The table's functions capture nothing, so the flag handed to frmExpendRptCrit stands outside
// them and exists as long as the program runs.
bool reportMode = false;

// Borderless: no frame at all; TitleBar: a close box only; Sizable: the
// report window, which can be made larger and smaller.
enum class Frame { Borderless, TitleBar, Sizable };

struct WindowRow {
    // Serves three purposes: the name of the test row, the key into commandButtons() and part of
    // the failure output. It has to be spelt the same in both tables.
    const char* name;
    Frame frame;
    // Makes a new window at each call, so no state passes from one test to the next.
    std::function<OpenWindow()> open;
};

// Every window of the program, one row each.
const std::vector<WindowRow>& windows()
{
    // Built once, so an index means the same row in a data function and in its test. Building it
    // opens no window: the functions run when a test calls them, after init has recreated the
    // data.
    static const std::vector<WindowRow> rows{
        {"frmLogin", Frame::TitleBar, [] { return alone(new frmLogin({})); }},
        {"frmMain", Frame::Borderless, [] { return alone(new frmMain); }},
        {"frmPassword", Frame::TitleBar, [] { return alone(new frmPassword({})); }},
        {"frmAbout", Frame::TitleBar, [] { return alone(new frmAbout); }},
        {"frmCustomer", Frame::Borderless, [] { return loaded<frmCustomer>(); }},
        {"frmCriteria", Frame::TitleBar, [] { return searchOver<frmCustomer, frmCriteria>(); }},
        {"frmEmp", Frame::Borderless, [] { return loaded<frmEmp>(); }},
        {"frmEmpSearch", Frame::TitleBar, [] { return searchOver<frmEmp, frmEmpSearch>(); }},
        {"frmReportCriteria", Frame::TitleBar,
         [] { return alone(new frmReportCriteria(QStringLiteral("1"), [](const QString&) {})); }},
        {"frmExpenditure", Frame::Borderless, [] { return loaded<frmExpenditure>(); }},
        {"frmExpendSearch", Frame::TitleBar, [] { return searchOver<frmExpenditure, frmExpendSearch>(); }},
        {"frmExpendRptCrit", Frame::TitleBar,
         [] { return alone(new frmExpendRptCrit(QStringLiteral("12/05/2001"), [](const QString&) {}, reportMode)); }},
        {"ReportWindow", Frame::Sizable, [] { return reportWindow(); }},
        {"frmMGraph", Frame::Borderless, [] { return alone(new frmMGraph({})); }},
        {"frmDayBook", Frame::Borderless, [] {
             auto* book = new frmDayBook({}, openOrderScreen);
             book->Load();
             return alone(book);
         }},
        {"frmCustomerOrders", Frame::TitleBar, [] { return alone(new frmCustomerOrders); }},
        {"frmPriceList", Frame::TitleBar, [] {
             auto* prices = new frmPriceList;
             prices->Load();
             return alone(prices);
         }},
    };
    return rows;
}

// The command buttons of each window; the label buttons of the screens and
// the graph are not command buttons.
const QMap<QString, QStringList>& commandButtons()
{
    // A window without command buttons has an empty list. QMap::value also gives an empty list for
    // an unknown name, so a missing window adds no key rows; it is
    // everyCommandButtonIsInTheEnterTable that notices.
    static const QMap<QString, QStringList> buttons{
        {"frmLogin", {"cmdLogin"}},
        {"frmMain", {}},
        {"frmPassword", {"cmdOK"}},
        {"frmAbout", {}},
        {"frmCustomer", {"cmdCriteria", "cmdNormalize"}},
        {"frmCriteria", {"cmdOK"}},
        {"frmEmp", {"cmdCriteria", "cmdNormalize"}},
        {"frmEmpSearch", {"cmdOK"}},
        {"frmReportCriteria", {"cmdOK"}},
        {"frmExpenditure", {"cmdCriteria", "cmdNormalize"}},
        {"frmExpendSearch", {"cmdOK"}},
        {"frmExpendRptCrit", {"cmdOK"}},
        {"ReportWindow",
         {"cmdPrint", "cmdSavePdf", "cmdFirstPage", "cmdPreviousPage", "cmdNextPage", "cmdLastPage", "cmdZoomIn",
          "cmdZoomOut", "cmdWholePage", "cmdClose"}},
        {"frmMGraph", {}},
        {"frmDayBook", {}},
        {"frmCustomerOrders", {"cmdFind"}},
        {"frmPriceList", {}},
    };
    return buttons;
}

QStringList pushButtonsOf(QWidget* window)
{
    QStringList names;
    for (const QPushButton* button : window->findChildren<QPushButton*>())
        names << button->objectName();
    // findChildren follows the order in which the widgets were made. Sorting here and in the
    // caller makes the comparison independent of it.
    names.sort();
    return names;
}

bool shown(QWidget* window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

void addWindowRows()
{
    QTest::addColumn<int>("row");
    for (std::size_t row = 0; row < windows().size(); ++row)
        QTest::newRow(windows()[row].name) << int(row);
}

QImage picture(const QIcon& icon)
{
    // QIcon has no comparison of its own, so icons are compared as images of one fixed size.
    return icon.pixmap(32, 32).toImage();
}

// Gives the caption as it is drawn, without the ampersands that mark access keys. The character
// after an ampersand is kept, so "&OK" becomes "OK" and "A && B" becomes "A & B"; a single
// ampersand at the very end stays.
QString visibleText(const QString& caption, bool accessKey)
{
    if (!accessKey)
        return caption;
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// Where a widget's caption must fit, and how it is laid out there.
struct CaptionPlace {
    QString text;
    QRect box;
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
};

// Gives nothing for widgets of other kinds and for labels without text, which the caller then
// leaves uncounted.
std::optional<CaptionPlace> captionPlace(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty())
            return std::nullopt;
        auto* active = qobject_cast<ActiveLabel*>(label);
        // An ampersand in a label is taken as a marker only if it is an ActiveLabel that shows its
        // access key; elsewhere it counts as a visible character.
        const bool accessKey = active && active->showsAccessKey();
        int flags = int(label->alignment());
        // With this flag a long text is measured as broken into lines, so it grows in height
        // instead of width.
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        // Leaves out the label's frame and margins. A positive indent then narrows the box from
        // the left, whatever the alignment.
        QRect box = label->contentsRect();
        if (label->indent() > 0)
            box.adjust(label->indent(), 0, 0, 0);
        return CaptionPlace{visibleText(label->text(), accessKey), box, flags};
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        // The option is filled in by hand because the widget's own initStyleOption is protected.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        option.rect = group->rect();
        // The title may take the frame's whole width less the style's margins.
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The title's left offset is taken off on both sides: a group 200 wide with its title at 8
        // leaves 200 - 16 = 184. The width of the style's own rectangle is not used, since it
        // follows the text and would say little about the room there is.
        QRect box(title.left(), title.top(), group->width() - 2 * title.left(), title.height());
        return CaptionPlace{visibleText(group->title(), true), box, int(Qt::AlignLeft | Qt::AlignVCenter)};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        // A radio button's contents exclude its round indicator, and its text starts at the left;
        // a push button's text is centred within its border.
        const QStyle::SubElement contents = radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents;
        QRect box = button->style()->subElementRect(contents, &option, button);
        return CaptionPlace{visibleText(button->text(), true), box,
                            int(radio ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter)};
    }
    return std::nullopt;
}
}  // namespace

// What every window of the program shows the operator and the desktop:
// every caption, label and button text fits the box the layout gives it
// with the fonts the set-up installs; each window is an ordinary top-level
// window with the program's icon.
class ProgramWindowsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

private slots:
    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    // The window a test opened is a local of that test and is already gone here, so the recorder
    // outlives it.
    void cleanup() { m_recorder.reset(); }

    void namedFacesHaveLookAlikesOfTheirWidths()
    {
        // QFont holds only the face asked for, while QFontInfo tells which one is really used.
        // Either the named face or its Liberation counterpart will do, as the caption check
        // depends on the widths of the letters.
        const QFont sans = Fonts::sansSerif(Fonts::DefaultPointSize, true);
        const QFont serif = Fonts::serif(36, true);
        if (QFontInfo(sans).family() != QLatin1String("Liberation Sans")
            && QFontInfo(sans).family() != QLatin1String("MS Sans Serif"))
            QFAIL(qPrintable(QStringLiteral("MS Sans Serif is drawn with ") + QFontInfo(sans).family()));
        if (QFontInfo(serif).family() != QLatin1String("Liberation Serif")
            && QFontInfo(serif).family() != QLatin1String("Times New Roman"))
            QFAIL(qPrintable(QStringLiteral("Times New Roman is drawn with ") + QFontInfo(serif).family()));
        // A font asked for by name anywhere in the program gets the same.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QFontInfo(sans).family());
    }

    void everyCaptionFitsItsBox_data() { addWindowRows(); }

    void everyWindowIsATopLevelWindowWithTheIcon_data() { addWindowRows(); }

    void everyWindowIsATopLevelWindowWithTheIcon()
    {
        QFETCH(int, row);
        OpenWindow opened = windows()[std::size_t(row)].open();
        QWidget* window = opened.window;
        // Not a tool window: the task bar and the window switcher list it.
        QCOMPARE(window->windowType(), Qt::Window);
        // The flag must agree in both directions: a window listed as TitleBar or Sizable fails if
        // it turns out to be frameless.
        const bool borderless = windows()[std::size_t(row)].frame == Frame::Borderless;
        QCOMPARE(window->windowFlags().testFlag(Qt::FramelessWindowHint), borderless);
        if (windows()[std::size_t(row)].frame == Frame::TitleBar) {
            QVERIFY(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        }
        // Checked first, because two missing icons would give equal empty images and the
        // comparison below would prove nothing.
        QVERIFY(!ProgramWindow::icon().isNull());
        QCOMPARE(picture(window->windowIcon()), picture(ProgramWindow::icon()));
        QVERIFY(picture(window->windowIcon()) != picture(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton)));
    }

    void enterAndSpacePressTheFocusedButton_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } keys[] = {
            {"Enter", Qt::Key_Return, Qt::NoModifier},
            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
            {"Space", Qt::Key_Space, Qt::NoModifier},
        };
        // One row for each window, button and key: the two buttons of frmCustomer give 2 x 3 = 6
        // rows, with names such as "frmCustomer cmdCriteria Space".
        for (std::size_t row = 0; row < windows().size(); ++row) {
            for (const QString& button : commandButtons().value(QLatin1String(windows()[row].name))) {
                for (const auto& key : keys) {
                    QTest::addRow("%s %s %s", windows()[row].name, qPrintable(button), key.name)
                        << int(row) << button << int(key.key) << int(key.modifiers);
                }
            }
        }
    }

    void enterAndSpacePressTheFocusedButton()
    {
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        OpenWindow opened = windows()[std::size_t(row)].open();
        QVERIFY(shown(opened.window));
        auto* pushButton = opened.window->findChild<QPushButton*>(button);
        QVERIFY(pushButton);
        // Without this a press could come from the default button mechanism of a dialog, and the
        // test would not show that the focus alone is enough.
        QVERIFY(!pushButton->autoDefault() && !pushButton->isDefault());
        QSignalSpy pressed(pushButton, &QAbstractButton::clicked);
        pushButton->setFocus();
        QTest::keyClick(pushButton, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one: a key handled both by the button and by the window around it would count
        // twice.
        QCOMPARE(pressed.count(), 1);
    }

    // The table above names every command button: a window with another
    // one would leave it out.
    void everyCommandButtonIsInTheEnterTable_data() { addWindowRows(); }

    void everyCommandButtonIsInTheEnterTable()
    {
        QFETCH(int, row);
        OpenWindow opened = windows()[std::size_t(row)].open();
        QStringList expected = commandButtons().value(QLatin1String(windows()[std::size_t(row)].name));
        expected.sort();
        // Compares whole lists, so a button missing from the table fails as well as a listed one
        // that the window lacks.
        QCOMPARE(pushButtonsOf(opened.window), expected);
    }

    // Enter typed in a box presses no button: the program has no default
    // buttons, so Enter only ever presses the button that has the focus.
    void enterInABoxPressesNothing_data() { addWindowRows(); }

    void enterInABoxPressesNothing()
    {
        QFETCH(int, row);
        OpenWindow opened = windows()[std::size_t(row)].open();
        QVERIFY(shown(opened.window));
        QStringList pressed;
        // Collects names instead of a count, so a failure says which button was pressed.
        for (QPushButton* button : opened.window->findChildren<QPushButton*>())
            connect(button, &QAbstractButton::clicked, this, [&pressed, button] { pressed << button->objectName(); });
        const QList<QLineEdit*> boxes = opened.window->findChildren<QLineEdit*>();
        for (QLineEdit* box : boxes) {
            // A box that is hidden or read-only is no place where the operator would type.
            if (box->isReadOnly() || !box->isVisible())
                continue;
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        }
        QCOMPARE(pressed, QStringList());
        // Catches an Enter that closed the window or raised a message without going through a push
        // button.
        QVERIFY(opened.window->isVisible());
        QVERIFY(m_recorder->messages.isEmpty());
    }

    // A picture of the main menu for the documentation, made when
    // KELMORA_PICTURES names a folder (under a real X server).
    void pictureOfTheMainMenu()
    {
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        if (folder.isEmpty())
            QSKIP("KELMORA_PICTURES names no folder");
        frmMain menu;
        QVERIFY(shown(&menu));
        QTest::qWait(200);
        // save does not create folders: it returns false if the named one does not exist, and the
        // test fails.
        QVERIFY(menu.grab().save(QDir(folder).filePath(QStringLiteral("main-menu.png"))));
    }

    void everyCaptionFitsItsBox()
    {
        QFETCH(int, row);
        OpenWindow opened = windows()[std::size_t(row)].open();
        // Shown before measuring, since layouts and style fonts take their final effect only when
        // a window is shown.
        QVERIFY(shown(opened.window));

        QStringList cut;
        int checked = 0;
        for (QWidget* widget : opened.window->findChildren<QWidget*>()) {
            const std::optional<CaptionPlace> place = captionPlace(widget);
            if (!place)
                continue;
            ++checked;
            const QFontMetrics metrics(widget->font());
            // Without wrapping the result may grow beyond the box it is given, and that is how a
            // cut caption shows. A text needing 64x13 in a box of 60x17 is reported as too wide;
            // one exactly as large as its box passes.
            const QRect needed = metrics.boundingRect(place->box, place->flags, place->text);
            if (needed.width() > place->box.width() || needed.height() > place->box.height()) {
                // Misfits are gathered and reported together, so one run lists all of them for the
                // window. The family at the end tells whether an unexpected font is the cause.
                cut << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6 (%7)")
                           .arg(widget->objectName(), place->text)
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(place->box.width())
                           .arg(place->box.height())
                           .arg(QFontInfo(widget->font()).family());
            }
        }
        // If no caption were found at all, the list of misfits would be empty too and the test
        // would pass without having checked anything.
        QVERIFY(checked > 0);
        if (!cut.isEmpty())
            QFAIL(qPrintable(cut.join(QLatin1String("\n"))));
    }
};

KELMORA_TEST_MAIN(ProgramWindowsTest)
#include "tst_programwindows.moc"
