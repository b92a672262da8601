/*
 * Runs the counter's day book window: one day's lists, one chosen order with its actions, and the
 * buttons of the day. ShowDay reads a day and refreshes the window, and the actions that change an
 * order end in reload, which runs it again, so the screen follows the database. m_shown holds the
 * lists last read and m_chosen the order worked on; a picked, typed or scanned receipt is read
 * through accountOf before it becomes m_chosen. The order actions get that order from
 * chosenOrElseAsk. Load must follow construction, as it sets the shop's time zone and shows the
 * first day.
 */
#include "frmdaybook.h"

#include "activelabel.h"
#include "blanks.h"
#include "connection.h"
#include "daybooklists.h"
#include "daybookorderpanel.h"
#include "customertelling.h"
#include "daybookschema.h"
#include "dayreport.h"
#include "frmcloseday.h"
#include "fonts.h"
#include "formcontrols.h"
#include "frmowed.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "labelbuttonkeys.h"
#include "messageseam.h"
#include "programwindow.h"
#include "rackplaces.h"
#include "scanreader.h"
#include "reportengine.h"
#include "settings.h"
#include "tagprint.h"
#include "shapewidget.h"
#include "theme.h"
#include "twipsrect.h"
#include "valueconversion.h"
#include "valuerules.h"
#include "windowdraghandler.h"
#include "windowloss.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {
constexpr qreal ButtonPointSize = 9.75;

// Places, in twips.
constexpr int DayTop = 270;
constexpr int BoxHeight = 285;
// The places fit together: the panel ends at 840 + 5640 = 6480, just where the messages line
// starts, and the panel, the messages and the rack place all end at 14160 on the right. Moving one
// means checking its neighbours.
constexpr QRect ListsPlace(240, 900, 10080, 6600);
constexpr QRect PanelPlace(10560, 840, 3600, 5640);
constexpr QRect DayTakingsPlace(6240, 7770, 4080, 375);
constexpr QRect RackPlace(9060, 60, 5100, 720);
constexpr qreal RackPointSize = 24;
constexpr QRect MessagesPlace(10560, 6480, 3600, 255);
constexpr int ButtonHeight = 435;
constexpr int BottomTop = 7740;

QRect pixels(const QRect& twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// One row of a button table: how the button looks, where it stands in twips and the member
// function its click runs. The pointer to member lets one piece of code connect them all.
struct ButtonPlace {
    LabelButtonDesign design;
    QPoint topLeft;
    void (frmDayBook::*click)();
};

LabelButtonDesign button(const char* label, const char* caption, const char* shape, int width)
{
    return {label, caption, shape, ShapeWidget::Kind::RoundedRectangle, width, ButtonHeight, Theme::Outline};
}

QString rupees(Amount amount)
{
    return QStringLiteral("Rs.") + amount.toText();
}
}  // namespace

// The order of building matters: m_buttons must exist before the lists and the panel hand it their
// buttons, and buildButtons must come before the key loop, which gives keys only to buttons
// already in the group. No day is read here; that is left to Load.
frmDayBook::frmDayBook(std::function<void()> showMenu, OrderOpener openOrder, QWidget* parent)
    : QWidget(parent, ProgramWindow::Borderless),
      m_showMenu(std::move(showMenu)),
      m_openOrder(std::move(openOrder)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("frmDayBook"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Kelmora DB"));
    setAttribute(Qt::WA_DeleteOnClose);
    WindowLoss::watch(this);
    setFixedSize(twipsSize(FormWidth, FormHeight));
    setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    ProgramWindow::fillBackground(this);

    m_buttons = new LabelButtonGroup(this);
    buildDayLine();

    m_lists = new DayBookLists(this);
    m_lists->setGeometry(pixels(ListsPlace));
    m_buttons->add(m_lists->findCustomerButton());
    connect(m_lists, &DayBookLists::orderPicked, this, &frmDayBook::choose);
    connect(m_lists, &DayBookLists::customerSearchAsked, this, &frmDayBook::FindCustomer);

    lblNoDayBook = new QLabel(DayBookSchema::howToAdd(), this);
    lblNoDayBook->setObjectName(QStringLiteral("lblNoDayBook"));
    lblNoDayBook->setFont(Fonts::sansSerif(ButtonPointSize, true));
    lblNoDayBook->setWordWrap(true);
    lblNoDayBook->setAlignment(Qt::AlignCenter);
    lblNoDayBook->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // It takes the same place as the lists; setInstalled shows one of the two and hides the other.
    lblNoDayBook->setGeometry(pixels(ListsPlace));
    lblNoDayBook->hide();

    m_panel = new DayBookOrderPanel(this);
    m_panel->setGeometry(pixels(PanelPlace));
    for (LabelButton* panelButton : m_panel->labelButtons())
        m_buttons->add(panelButton);
    connect(m_panel, &DayBookOrderPanel::findAsked, this, &frmDayBook::FindOrder);
    connect(m_panel, &DayBookOrderPanel::readyAsked, this, &frmDayBook::lblReady_Click);
    connect(m_panel, &DayBookOrderPanel::paymentAsked, this, &frmDayBook::lblTakePayment_Click);
    connect(m_panel, &DayBookOrderPanel::collectedAsked, this, &frmDayBook::lblCollected_Click);
    connect(m_panel, &DayBookOrderPanel::openAsked, this, &frmDayBook::lblOpenOrder_Click);

    buildButtons();
    // Every underlined letter runs its button: the day is worked from the keyboard.
    auto* keys = new LabelButtonKeys(this);
    for (LabelButton* labelButton : m_buttons->buttons())
        keys->add(labelButton);
    // What the cash drawer must hold, whichever list is shown.
    lblDayTakings = FormControls::caption(this, QString(), "lblDayTakings", pixels(DayTakingsPlace));
    lblDayTakings->setFont(Fonts::sansSerif(ButtonPointSize, true));
    lblDayTakings->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A scanned order's rack place, large enough to read from the racks.
    lblRack = FormControls::caption(this, QString(), "lblRack", pixels(RackPlace));
    lblRack->setFont(Fonts::sansSerif(RackPointSize, true));
    lblRack->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblRack->hide();
    lblMessages = FormControls::caption(this, QString(), "lblMessages", pixels(MessagesPlace));
    auto* scanner = new ScanReader(this);
    connect(scanner, &ScanReader::scanned, this, &frmDayBook::ScanOrder);
    ShapeWidget::addWindowFrame(this, "Shape1");
    setTabOrder(txtDay, m_lists);
    setTabOrder(m_lists, m_panel);

    m_dragHandler = new WindowDragHandler(this, WindowDragger::Precision::WholeNumber16);
    connect(m_dragHandler, &WindowDragHandler::backgroundMouseMoved, this, &frmDayBook::Form_MouseMove);
}

void frmDayBook::buildDayLine()
{
    FormControls::caption(this, QStringLiteral("Day:"), "lblDay", twipsRect(240, DayTop + 30, 540, BoxHeight));
    txtDay = FormControls::box(this, "txtDay", twipsRect(780, DayTop, 1215, BoxHeight));
    FormControls::hint(this, QStringLiteral("(MM/DD/YYYY)"), "Label1", twipsRect(780, DayTop + BoxHeight + 15, 1215, 255));
    connect(txtDay, &QLineEdit::returnPressed, this, &frmDayBook::lblShowDay_Click);
    lblDayName = FormControls::caption(this, QString(), "lblDayName", twipsRect(7140, DayTop + 30, 1860, BoxHeight));
}

void frmDayBook::buildButtons()
{
    const ButtonPlace places[] = {
        {button("lblPreviousDay", "&Previous Day", "shpPreviousDay", 1575), {2130, 195}, &frmDayBook::lblPreviousDay_Click},
        {button("lblShowDay", "&Show Day", "shpShowDay", 1575), {3795, 195}, &frmDayBook::lblShowDay_Click},
        {button("lblNextDay", "&Next Day", "shpNextDay", 1575), {5460, 195}, &frmDayBook::lblNextDay_Click},
        {button("lblBack", "&Back", "shpBack", 1455), {240, BottomTop}, &frmDayBook::lblBack_Click},
        {button("lblPrintDay", "Print the &Day", "shpPrintDay", 2055), {1815, BottomTop}, &frmDayBook::lblPrintDay_Click},
        {button("lblOwed", "&What Customers Owe", "shpOwed", 3600), {10560, 6750}, &frmDayBook::lblOwed_Click},
        {button("lblCloseDay", "Close the Da&y", "shpCloseDay", 2055), {3990, BottomTop}, &frmDayBook::lblCloseDay_Click},
    };
    // The tags of the order found, where the counter prints tags; without
    // them the day book is as it always was.
    const ButtonPlace tags{button("lblPrintTags", "Print Ta&gs", "shpPrintTags", 3600), {10560, 7260},
                           &frmDayBook::lblPrintTags_Click};
    const Result<TagSettings> tagSettings = TagSettings::read();
    // Tag settings that cannot be read count as set up: the button is left out only when they were
    // read and say that no tags are printed.
    const bool printsTags = !tagSettings.ok() || tagSettings.value().setUp();
    const auto make = [this](const ButtonPlace& place) {
        auto* made = new LabelButton(this, place.design, place.topLeft);
        made->label()->setFont(Fonts::sansSerif(ButtonPointSize, true));
        connect(made, &LabelButton::clicked, this, place.click);
        m_buttons->add(made);
    };
    for (const ButtonPlace& place : places)
        make(place);
    if (printsTags)
        make(tags);
    // Reminders, where the shop sends messages (shown by the day's reading).
    const ButtonPlace reminders[] = {
        {button("lblRemind", "Re&mind", "shpRemind", 1740), {10560, BottomTop}, &frmDayBook::lblRemind_Click},
        {button("lblRemindAll", "Remind &All", "shpRemindAll", 1740), {12420, BottomTop}, &frmDayBook::lblRemindAll_Click},
    };
    for (const ButtonPlace& place : reminders) {
        make(place);
        // make has just put the button at the end of the group, so back() is that button.
        // m_remindButtons keeps the pair so that ShowDay can show or hide them.
        m_remindButtons << m_buttons->buttons().back();
    }
    // Hidden until ShowDay has read the shop's message settings. A label button is drawn by two
    // widgets, its shape and its label, and both must change together.
    for (LabelButton* remind : m_remindButtons) {
        remind->shape()->hide();
        remind->label()->hide();
    }
}

// The zone is set before today is asked for, since the date can differ: 20:00 on 4 January in UTC
// is 01:30 on the 5th where clocks run five and a half hours ahead. If the shop cannot be read,
// m_shopZone stays as it was.
void frmDayBook::Load()
{
    // Today is the shop's, whichever zone this computer's clock keeps. A
    // failure to read it is shown by the day's reading, which fails alike.
    Connection connection;
    if (connection.open(AppSettings::connection()).ok()) {
        if (const Result<ShopSettings> shop = ShopSettings::read(connection); shop.ok())
            m_shopZone = shop.value().timeZone();
    }
    ShowDay(now().date());
}

std::optional<qint64> frmDayBook::chosenReceipt() const
{
    if (!m_chosen)
        return std::nullopt;
    return m_chosen->order.receiptNo;
}

// Callers simply return on false, as the error has been shown here. Use::Reading takes the
// settings of the reading connection, which ShowDay and FindCustomer ask for; the methods that
// change an order use the ordinary ones.
bool frmDayBook::opened(Connection& connection, Use use)
{
    const Outcome open =
        connection.open(use == Use::Reading ? AppSettings::readingConnection() : AppSettings::connection());
    if (!open.ok())
        MessageSeam::showError(this, open.error());
    return open.ok();
}

void frmDayBook::setInstalled(bool installed)
{
    m_installed = installed;
    lblNoDayBook->setVisible(!installed);
    m_lists->setVisible(installed);
    m_panel->setEnabled(installed);
    lblDayTakings->clear();
    if (!installed) {
        // Without the day book installed nothing read earlier may stay: with m_shown and m_chosen
        // empty, printing the day and the order actions have nothing old to work on.
        m_shown.reset();
        m_chosen.reset();
        m_panel->clear();
        showRack(QString());
        lblMessages->clear();
    }
}

// The date and the weekday go up first, then the reads follow one by one, and each failure but the
// shop's is shown. The panel's methods and the lists are filled only after lists, methods and
// racks have all been read, so they come from one whole reading. The chosen order stays chosen
// from one day to another.
void frmDayBook::ShowDay(const QDate& day)
{
    m_day = day;
    txtDay->setText(DateToText(day));
    lblDayName->setText(QLocale(QLocale::English).dayName(day.dayOfWeek()));
    Connection connection;
    if (!opened(connection, Use::Reading))
        return;
    const Result<bool> installed = DayBookSchema::isInstalled(connection);
    if (!installed.ok()) {
        MessageSeam::showError(this, installed.error());
        return;
    }
    setInstalled(installed.value());
    if (!m_installed)
        return;
    const DayBook book(connection);
    if (const Result<ShopSettings> shop = book.shop(); shop.ok()) {
        m_shopZone = shop.value().timeZone();
        const Result<CustomerMessages::Settings> messages = CustomerMessages::Settings::from(shop.value());
        // Message settings that cannot be made out still show the buttons; only a shop known to
        // send nothing has them hidden.
        const bool sends = !messages.ok() || messages.value().way != CustomerMessages::Way::None;
        for (LabelButton* remind : m_remindButtons) {
            remind->shape()->setVisible(sends);
            remind->label()->setVisible(sends);
        }
    }
    const Result<DayLists> lists = DayLists::read(book, day);
    if (!lists.ok()) {
        MessageSeam::showError(this, lists.error());
        return;
    }
    const Result<QStringList> methods = PaymentMethods::read(connection);
    if (!methods.ok()) {
        MessageSeam::showError(this, methods.error());
        return;
    }
    const Result<QHash<qint64, QString>> racks = RackPlaces::ofWaiting(connection);
    if (!racks.ok()) {
        MessageSeam::showError(this, racks.error());
        return;
    }
    m_panel->setMethods(methods.value());
    m_shown = lists.value();
    // The pointers let putRacks fill the lists inside m_shown itself, and the racks must be in
    // before showDay is given them.
    for (QList<OrderBalance>* list : {&m_shown->due, &m_shown->ready, &m_shown->taken})
        DayLists::putRacks(*list, racks.value());
    m_lists->showDay(*m_shown, now().date());
    lblDayTakings->setText(QStringLiteral("Takings of %1: %2").arg(DateToText(day), rupees(m_shown->takings.total)));
    if (!m_chosen)
        return;
    // The chosen order as it stands now; one deleted meanwhile is let go.
    Result<OrderAccount> account = book.account(m_chosen->order.receiptNo);
    const Result<QString> rack =
        account.ok() ? RackPlaces::of(connection, m_chosen->order.receiptNo) : Result<QString>(QString());
    // A failure of either read lets the order go, so that no action works on figures that could
    // not be read again.
    if (account.ok() && rack.ok()) {
        account.value().order.rack = rack.value();
        m_chosen = account.value();
        m_panel->showAccount(*m_chosen);
        showRack(waitingRack(*m_chosen));
        CustomerTelling::showLastTold(lblMessages, connection, m_chosen->order.receiptNo, m_shopZone);
    } else {
        m_chosen.reset();
        m_panel->clear();
        showRack(QString());
        lblMessages->clear();
    }
}

void frmDayBook::reload()
{
    ShowDay(m_day);
}

std::optional<QDate> frmDayBook::typedDay() const
{
    return DateFromText(txtDay->text());
}

void frmDayBook::lblShowDay_Click()
{
    const std::optional<QDate> day = typedDay();
    if (!day) {
        MessageSeam::show(this, QLatin1String(DayMessage));
        txtDay->setFocus();
        txtDay->selectAll();
        return;
    }
    ShowDay(*day);
}

// The step is taken from the day typed, even when it is not shown yet: with 01/10/2027 in the box
// and 01/04/2027 on the screen, this shows 01/09/2027. Text that is no date falls back to m_day.
// lblNextDay_Click counts in the same way.
void frmDayBook::lblPreviousDay_Click()
{
    ShowDay(typedDay().value_or(m_day).addDays(-1));
}

void frmDayBook::lblNextDay_Click()
{
    ShowDay(typedDay().value_or(m_day).addDays(1));
}

// Reads an order afresh, puts in its rack, which is read apart from the account, and has the last
// message to the customer shown. When nothing is returned the failure has been shown already,
// except that a day book not installed is passed over silently. m_chosen is not touched, so the
// caller decides whether the order becomes the chosen one.
std::optional<OrderAccount> frmDayBook::accountOf(qint64 receiptNo)
{
    if (!m_installed)
        return std::nullopt;
    Connection connection;
    if (!opened(connection))
        return std::nullopt;
    Result<OrderAccount> account = DayBook(connection).account(receiptNo);
    if (!account.ok()) {
        // No such order is the operator's slip, not the database's failure.
        MessageSeam::showSlipOrError(this, account.error());
        return std::nullopt;
    }
    const Result<QString> rack = RackPlaces::of(connection, receiptNo);
    if (!rack.ok()) {
        MessageSeam::showError(this, rack.error());
        return std::nullopt;
    }
    account.value().order.rack = rack.value();
    CustomerTelling::showLastTold(lblMessages, connection, receiptNo, m_shopZone);
    return account.value();
}

void frmDayBook::choose(qint64 receiptNo)
{
    const std::optional<OrderAccount> account = accountOf(receiptNo);
    if (!account)
        return;
    m_chosen = *account;
    m_panel->showAccount(*m_chosen);
    showRack(waitingRack(*m_chosen));
}

// Does not go through choose, because a collected order must be told of and not become the chosen
// one.
void frmDayBook::ScanOrder(const QString& digits)
{
    if (!m_installed)
        return;
    bool whole = false;
    // whole is false for an empty text, for stray characters and for a number too large for 64
    // bits. Leading zeros do no harm: 000123 gives 123.
    const qint64 receiptNo = digits.toLongLong(&whole);
    if (!whole || receiptNo <= 0) {
        MessageSeam::show(this, QLatin1String(ReceiptMessage));
        return;
    }
    const std::optional<OrderAccount> account = accountOf(receiptNo);
    if (!account)
        return;
    if (account->order.collectedAt) {
        MessageSeam::show(this,
                          QStringLiteral("Receipt %1 was collected on %2 already.")
                              .arg(receiptNo)
                              .arg(account->order.collectedAt->toString(QStringLiteral("MM/dd/yyyy hh:mm"))),
                          MessageSeam::Buttons::Ok, MessageSeam::Icon::Information);
        return;
    }
    m_chosen = *account;
    m_panel->showAccount(*m_chosen);
    showRack(waitingRack(*m_chosen));
}

// Only an order that is ready and not yet collected has a place worth walking to; for the others
// the text is empty, which makes showRack hide the label.
QString frmDayBook::waitingRack(const OrderAccount& account)
{
    return account.order.readyOn && !account.order.collectedAt ? account.order.rack : QString();
}

void frmDayBook::showRack(const QString& rack)
{
    const QString text = rack.isEmpty() ? QString() : QStringLiteral("Rack ") + rack;
    // As large as the place holds: a long rack place is set smaller, never cut.
    qreal points = RackPointSize;
    // Tries 24, 23, 22 points and so on until the text fits the label's width or the size is down
    // to the default. A text still too wide then is wrapped instead.
    while (points > Fonts::DefaultPointSize
           && QFontMetricsF(Fonts::sansSerif(points, true)).horizontalAdvance(text) > lblRack->width())
        points -= 1;
    lblRack->setFont(Fonts::sansSerif(points, true));
    lblRack->setWordWrap(QFontMetricsF(lblRack->font()).horizontalAdvance(text) > lblRack->width());
    lblRack->setText(text);
    lblRack->setVisible(!rack.isEmpty());
}

void frmDayBook::FindOrder()
{
    const QString typed = TrimBlanks(m_panel->typedReceipt());
    if (typed.isEmpty() || !m_installed)
        return;
    bool whole = false;
    const qint64 receiptNo = typed.toLongLong(&whole);
    // toLongLong would take +57 as 57, so the plus sign is refused by itself; a number with a
    // minus sign is caught by the test for zero and below.
    if (!whole || receiptNo <= 0 || typed.startsWith(QLatin1Char('+'))) {
        MessageSeam::show(this, QLatin1String(ReceiptMessage));
        return;
    }
    choose(receiptNo);
}

void frmDayBook::FindCustomer()
{
    const QString typed = m_lists->customerTyped().trimmed();
    if (typed.isEmpty() || !m_installed)
        return;
    Connection connection;
    if (!opened(connection, Use::Reading))
        return;
    // A phone is typed as digits and signs; anything with a letter is a name.
    const bool byPhone = !std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isLetter(); });
    Result<FoundOrders> found = byPhone ? CustomerOrders::byPhoneBeginning(connection, typed)
                                        : CustomerOrders::byName(connection, typed);
    const Result<QHash<qint64, QString>> racks =
        found.ok() ? RackPlaces::ofWaiting(connection) : Result<QHash<qint64, QString>>(QHash<qint64, QString>());
    // The racks are read only if the orders were, so at most one of the two outcomes carries a
    // failure and one message is shown.
    for (const Outcome& read : {found.outcome(), racks.outcome()}) {
        if (!read.ok()) {
            MessageSeam::showError(this, read.error());
            return;
        }
    }
    DayLists::putRacks(found.value().orders, racks.value());
    m_lists->showCustomerOrders(found.value(), byPhone, now().date());
}

// Gives the order an action works on, or null once the operator has been told why. The pointer
// leads into m_chosen and holds only until that is replaced or emptied, as reload may do, so what
// is needed later must be copied first.
const OrderAccount* frmDayBook::chosenOrElseAsk()
{
    // A receipt number typed but not yet found is the order meant.
    const QString typed = TrimBlanks(m_panel->typedReceipt());
    if (!typed.isEmpty() && m_installed && (!m_chosen || typed != QString::number(m_chosen->order.receiptNo))) {
        FindOrder();
        // FindOrder reports its own failure but leaves the earlier order chosen. With 42 chosen
        // and 57 typed but not found, the action must stop here and not fall on 42.
        if (!m_chosen || typed != QString::number(m_chosen->order.receiptNo))
            return nullptr;
    }
    if (!m_chosen) {
        MessageSeam::show(this, QLatin1String(ChooseMessage));
        return nullptr;
    }
    return &*m_chosen;
}

// book must be the one the action ran on, as its notice is read here. The reload follows a failure
// too, so a refused action also leaves the order shown as it now stands.
void frmDayBook::afterAction(const DayBook& book, const Outcome& outcome)
{
    // The operator's slip (an order collected already) is told plainly;
    // a failure keeps its number.
    if (!outcome.ok() && outcome.error().number == ErrorNumber::InvalidArgument)
        MessageSeam::show(this, outcome.error().description, MessageSeam::Buttons::Ok, MessageSeam::Icon::Information);
    else if (!outcome.ok())
        MessageSeam::showError(this, outcome.error());
    else if (!book.notice().isEmpty())
        MessageSeam::show(this, book.notice(), MessageSeam::Buttons::Ok, MessageSeam::Icon::Information);
    reload();
}

void frmDayBook::lblReady_Click()
{
    const OrderAccount* chosen = chosenOrElseAsk();
    if (!chosen)
        return;
    if (chosen->order.readyOn && !chosen->order.collectedAt) {
        MessageSeam::show(this, QStringLiteral("Receipt %1 is ready since %2 already.")
                                    .arg(chosen->order.receiptNo)
                                    .arg(DateToText(*chosen->order.readyOn)));
        return;
    }
    Connection connection;
    if (!opened(connection))
        return;
    const qint64 receiptNo = chosen->order.receiptNo;
    // Asked before anything is written, so cancelling the question leaves the order unmarked. An
    // empty rack is an answer too and goes on.
    const std::optional<QString> rack = askRack(connection, receiptNo);
    if (!rack)
        return;
    const DayBook book(connection);
    const Outcome marked = book.markReady(receiptNo, now().date(), *rack);
    // Marked ready, the customer is told; whatever the message's fate, the
    // order stays ready.
    if (marked.ok()) {
        if (const Result<OrderAccount> ready = book.account(receiptNo); ready.ok()) {
            OrderAccount told = ready.value();
            told.order.rack = *rack;
            CustomerTelling::tell(this, connection, told, false, m_clock());
        }
    }
    afterAction(book, marked);
}

// There are three results: nothing when a read failed or the operator cancelled, which stops
// lblReady_Click; an empty text where racks are not in use; otherwise the place as typed.
std::optional<QString> frmDayBook::askRack(Connection& connection, qint64 receiptNo)
{
    const Result<ShopSettings> shop = ShopSettings::read(connection);
    const Result<bool> racks = RackPlaces::available(connection);
    for (const DataError* failed : {shop.ok() ? nullptr : &shop.error(), racks.ok() ? nullptr : &racks.error()}) {
        if (failed) {
            MessageSeam::showError(this, *failed);
            return std::nullopt;
        }
    }
    // The setting must be yes, with capitals and outer blanks ignored, so YES counts; any other
    // value skips the question.
    if (!racks.value() || shop.value().value(QLatin1String(RackPlaces::SettingKey)).trimmed().toLower() != u"yes")
        return QString();
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgRack"));
    dialog.setWindowTitle(QLatin1String(MessageSeam::Title));
    dialog.setLabelText(QString::fromLatin1(RackQuestion).arg(receiptNo));
    dialog.setTextValue(QString());
    // The same dialog is run again after a place that is too long, so what was typed is still
    // there to shorten. Only cancelling or a place that fits ends the loop.
    while (true) {
        if (MessageSeam::execDialog(dialog) != QDialog::Accepted)
            return std::nullopt;
        if (const std::optional<QString> typed = RackPlaces::typed(dialog.textValue()))
            return typed;
        MessageSeam::show(this, QLatin1String(RackPlaces::TooLongMessage));
    }
}

void frmDayBook::lblTakePayment_Click()
{
    const OrderAccount* chosen = chosenOrElseAsk();
    if (!chosen)
        return;
    const QString typed = m_panel->amountText();
    const Result<FieldValue> read =
        IsNumericText(typed) ? ValueConversion::fromWritten(typed, ColumnKind::Amount) : Result<FieldValue>(DataError{});
    // Zero is refused as well as negative amounts. A refund is typed as a positive amount too, and
    // its kind tells it apart.
    if (!read.ok() || read.value().isNull() || read.value().amountValue() <= Amount()) {
        MessageSeam::show(this, QLatin1String(AmountMessage));
        return;
    }
    const Amount amount = read.value().amountValue();
    const PaymentKind kind = m_panel->kind();
    const std::optional<Amount> due = chosen->balanceDue;
    // A refund is not measured against the balance, and an order without a known balance raises no
    // question. The due named in the question is held at zero or above: with a balance of minus 50
    // and 100 typed, it speaks of zero due.
    if (kind != PaymentKind::Refund && due && amount > *due) {
        const QString question = QStringLiteral("%1 is more than the %2 due on receipt %3. Take it all the same?")
                                     .arg(rupees(amount), rupees(std::max(*due, Amount())))
                                     .arg(chosen->order.receiptNo);
        if (MessageSeam::show(this, question, MessageSeam::Buttons::YesNo, MessageSeam::Icon::None, MessageSeam::Answer::No)
            != MessageSeam::Answer::Yes)
            return;
    }
    Connection connection;
    if (!opened(connection))
        return;
    const DayBook book(connection);
    // The arguments are worked out before afterAction starts, so chosen is read before reload
    // replaces m_chosen, and the notice is asked for only after the payment.
    afterAction(book, book.takePayment(chosen->order.receiptNo, amount, kind, now(), chosen->paid, m_panel->method()));
}

void frmDayBook::lblCollected_Click()
{
    const OrderAccount* chosen = chosenOrElseAsk();
    if (!chosen)
        return;
    const qint64 receiptNo = chosen->order.receiptNo;
    // Stays true when no question is asked. With 500 due, Yes to the first question collects the
    // order with its balance taken; No and then Yes collects it with the 500 still due; No twice
    // changes nothing.
    bool takeBalance = true;
    const std::optional<Amount> due = chosen->balanceDue;
    if (due && *due > Amount() && !chosen->order.collectedAt) {
        const QString take = QStringLiteral("%1 is still due on receipt %2. Take it now as the balance?")
                                 .arg(rupees(*due))
                                 .arg(receiptNo);
        takeBalance = MessageSeam::show(this, take, MessageSeam::Buttons::YesNo) == MessageSeam::Answer::Yes;
        if (!takeBalance) {
            // No is the default: a stray Enter leaves the money due uncollected.
            const QString anyway = QStringLiteral("Mark receipt %1 collected with %2 still due?").arg(receiptNo).arg(rupees(*due));
            if (MessageSeam::show(this, anyway, MessageSeam::Buttons::YesNo, MessageSeam::Icon::None, MessageSeam::Answer::No)
                != MessageSeam::Answer::Yes)
                return;
        }
    }
    Connection connection;
    if (!opened(connection))
        return;
    const DayBook book(connection);
    afterAction(book, book.markCollected(receiptNo, now(), takeBalance, chosen->paid));
}

void frmDayBook::lblOpenOrder_Click()
{
    const OrderAccount* chosen = chosenOrElseAsk();
    if (!chosen)
        return;
    const qint64 receiptNo = chosen->order.receiptNo;
    if (chosen->order.deleted) {
        MessageSeam::show(this, QStringLiteral("Receipt %1 was deleted: there is no order to open.").arg(receiptNo));
        return;
    }
    // The order screen's Back comes back here, where the day book stood,
    // to the day as it now is.
    const bool shown = m_openOrder(receiptNo, [book = QPointer<frmDayBook>(this), place = pos()] {
        // The window may have been deleted while the order screen was open; the QPointer is null
        // then, and nothing is brought back.
        if (book) {
            book->move(place);
            book->show();
            book->reload();
        }
    });
    // Hidden and not closed, so the day and the chosen order are kept. When the order screen did
    // not come up, the day book stays in view.
    if (shown)
        hide();
}

void frmDayBook::lblPrintDay_Click()
{
    if (!m_installed || !m_shown) {
        MessageSeam::show(this, DayBookSchema::howToAdd());
        return;
    }
    if (const Outcome printed = DayReport::show(*m_shown, now().date(), this); !printed.ok())
        MessageSeam::showError(this, printed.error());
}

void frmDayBook::lblOwed_Click()
{
    if (!m_installed) {
        MessageSeam::show(this, DayBookSchema::howToAdd());
        return;
    }
    frmOwed owed(now().date(), this);
    if (!owed.Load())
        return;
    // Waits until the window is closed; only then is the picked receipt asked for, and with none
    // picked the chosen order is left alone.
    MessageSeam::execDialog(owed);
    if (const std::optional<qint64> picked = owed.pickedReceipt())
        choose(*picked);
}

void frmDayBook::lblCloseDay_Click()
{
    if (!m_installed) {
        MessageSeam::show(this, DayBookSchema::howToAdd());
        return;
    }
    // Made with new because open returns at once and the dialog deletes itself on closing. One
    // whose Load failed was never opened, so no closing would delete it, and deleteLater does so
    // instead.
    auto* dialog = new frmCloseDay(m_day, now(), this);
    connect(dialog, &frmCloseDay::closed, this, &frmDayBook::reload);
    if (dialog->Load())
        dialog->open();
    else
        dialog->deleteLater();
}

void frmDayBook::lblPrintTags_Click()
{
    const OrderAccount* chosen = chosenOrElseAsk();
    if (!chosen)
        return;
    Connection connection;
    if (!opened(connection))
        return;
    const Result<TagPrint> print = TagPrint::of(connection, chosen->order.receiptNo);
    const Outcome shown = print.ok() ? ReportEngine::showSupplied(print.value().reportFile, QLatin1String(TagPrint::WindowTitle),
                                                                  print.value().shop, print.value().rows, this)
                                     : print.outcome();
    if (!shown.ok())
        MessageSeam::showSlipOrError(this, shown.error());
}

void frmDayBook::lblRemind_Click()
{
    const OrderAccount* chosen = chosenOrElseAsk();
    if (!chosen)
        return;
    if (!chosen->order.readyOn || chosen->order.collectedAt) {
        MessageSeam::show(this, QStringLiteral("Receipt %1 is not waiting to be collected.").arg(chosen->order.receiptNo));
        return;
    }
    Connection connection;
    if (!opened(connection))
        return;
    // A copy, since chosen points into m_chosen, which another reading may replace; the telling
    // keeps one steady account.
    const OrderAccount account = *chosen;
    CustomerTelling::tell(this, connection, account, true, m_clock());
    reload();
}

void frmDayBook::lblRemindAll_Click()
{
    if (!m_installed || !m_shown)
        return;
    Connection connection;
    if (!opened(connection))
        return;
    const std::optional<CustomerMessages::Settings> settings = CustomerTelling::settings(this, connection);
    if (!settings)
        return;
    const int days = settings->waitingDays;
    QList<OrderBalance> waiting;
    for (const OrderBalance& ready : m_shown->ready) {
        // More than, not at least: with 7 days set, an order that has waited 7 is left out and one
        // that has waited 8 is reminded.
        if (DayLists::daysWaited(ready.order, now().date()) > days)
            waiting << ready;
    }
    if (waiting.isEmpty()) {
        MessageSeam::show(this, QStringLiteral("No order has waited more than %1 days.").arg(days));
        return;
    }
    const QString question = QStringLiteral("Remind the %1 customers whose orders have waited more than %2 days?")
                                 .arg(waiting.size())
                                 .arg(days);
    if (MessageSeam::show(this, question, MessageSeam::Buttons::YesNo, MessageSeam::Icon::None, MessageSeam::Answer::No)
        != MessageSeam::Answer::Yes)
        return;
    // Each account is put together from the balance already in the list, with its last member left
    // empty, so the orders are not read again here.
    for (const OrderBalance& order : waiting)
        CustomerTelling::tell(this, connection, OrderAccount{order.order, order.paid, order.balanceDue, {}}, true, m_clock());
    reload();
}

void frmDayBook::lblBack_Click()
{
    close();
}

void frmDayBook::closeEvent(QCloseEvent* event)
{
    // Every way of closing it takes Back's path: the menu comes back.
    if (!m_leaving) {
        // Set before the menu is called, so that a further close event, even one raised from
        // within m_showMenu, does not bring the menu up twice.
        m_leaving = true;
        if (m_showMenu)
            m_showMenu();
    }
    QWidget::closeEvent(event);
}

// The mouse is on the bare background here, so it is over no button and none should stay lit.
void frmDayBook::Form_MouseMove()
{
    m_buttons->putOut();
}
