#include "activelabel.h"
#include "fonts.h"
#include "frmabout.h"
#include "frmcriteria.h"
#include "frmcustomer.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "frmmgraph.h"
#include "frmpassword.h"
#include "messagerecorder.h"
#include "programwindow.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// A window opened for the check, with whatever must outlive it (the order
// search needs its order screen).
struct OpenWindow {
    std::unique_ptr<QWidget> owner;
    QWidget* window;
};

OpenWindow alone(QWidget* window)
{
    return {std::unique_ptr<QWidget>(window), window};
}

OpenWindow loadedOrderScreen()
{
    auto* screen = new frmCustomer({});
    if (!screen->Load())
        qFatal("the order screen did not load");
    return alone(screen);
}

enum class Frame { Borderless, TitleBar };

struct WindowRow {
    const char* name;
    Frame frame;
    std::function<OpenWindow()> open;
};

// Every window of the program, one row each.
const std::vector<WindowRow>& windows()
{
    static const std::vector<WindowRow> rows{
        {"frmLogin", Frame::TitleBar, [] { return alone(new frmLogin({})); }},
        {"frmMain", Frame::Borderless, [] { return alone(new frmMain); }},
        {"frmPassword", Frame::TitleBar, [] { return alone(new frmPassword({})); }},
        {"frmAbout", Frame::TitleBar, [] { return alone(new frmAbout); }},
        {"frmCustomer", Frame::Borderless, [] { return loadedOrderScreen(); }},
        {"frmCriteria", Frame::TitleBar,
         [] {
             OpenWindow screen = loadedOrderScreen();
             auto* criteria = new frmCriteria(*static_cast<RecordScreen*>(screen.window), screen.window);
             return OpenWindow{std::move(screen.owner), criteria};
         }},
        {"frmMGraph", Frame::Borderless, [] { return alone(new frmMGraph({})); }},
    };
    return rows;
}

void addWindowRows()
{
    QTest::addColumn<int>("row");
    for (std::size_t row = 0; row < windows().size(); ++row)
        QTest::newRow(windows()[row].name) << int(row);
}

QImage picture(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage();
}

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

std::optional<CaptionPlace> captionPlace(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty())
            return std::nullopt;
        auto* active = qobject_cast<ActiveLabel*>(label);
        const bool accessKey = active && active->showsAccessKey();
        int flags = int(label->alignment());
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        QRect box = label->contentsRect();
        if (label->indent() > 0)
            box.adjust(label->indent(), 0, 0, 0);
        return CaptionPlace{visibleText(label->text(), accessKey), box, flags};
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        option.rect = group->rect();
        // The title may take the frame's whole width less the style's margins.
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        QRect box(title.left(), title.top(), group->width() - 2 * title.left(), title.height());
        return CaptionPlace{visibleText(group->title(), true), box, int(Qt::AlignLeft | Qt::AlignVCenter)};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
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

    void cleanup() { m_recorder.reset(); }

    void namedFacesHaveLookAlikesOfTheirWidths()
    {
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
        const bool borderless = windows()[std::size_t(row)].frame == Frame::Borderless;
        QCOMPARE(window->windowFlags().testFlag(Qt::FramelessWindowHint), borderless);
        if (!borderless) {
            QVERIFY(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        }
        QVERIFY(!ProgramWindow::icon().isNull());
        QCOMPARE(picture(window->windowIcon()), picture(ProgramWindow::icon()));
        QVERIFY(picture(window->windowIcon()) != picture(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton)));
    }

    void everyCaptionFitsItsBox()
    {
        QFETCH(int, row);
        OpenWindow opened = windows()[std::size_t(row)].open();
        opened.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.window));

        QStringList cut;
        int checked = 0;
        for (QWidget* widget : opened.window->findChildren<QWidget*>()) {
            const std::optional<CaptionPlace> place = captionPlace(widget);
            if (!place)
                continue;
            ++checked;
            const QFontMetrics metrics(widget->font());
            const QRect needed = metrics.boundingRect(place->box, place->flags, place->text);
            if (needed.width() > place->box.width() || needed.height() > place->box.height()) {
                cut << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6 (%7)")
                           .arg(widget->objectName(), place->text)
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(place->box.width())
                           .arg(place->box.height())
                           .arg(QFontInfo(widget->font()).family());
            }
        }
        QVERIFY(checked > 0);
        if (!cut.isEmpty())
            QFAIL(qPrintable(cut.join(QLatin1String("\n"))));
    }
};

KELMORA_TEST_MAIN(ProgramWindowsTest)
#include "tst_programwindows.moc"
