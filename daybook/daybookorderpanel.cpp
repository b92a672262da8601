/*
 * Lays out the order panel in twips and moves values between it and the screen. showAccount fills
 * the boxes from an account and proposes the amount and kind of the next payment; amountText, kind
 * and method hand back what the operator left or changed. The buttons and the Return key only send
 * signals, so nothing here records a payment or alters an order. The texts are returned as typed,
 * and checking them is left to the receiver.
 */
#include "daybookorderpanel.h"

#include "activelabel.h"
#include "daybooklistrows.h"
#include "fonts.h"
#include "formcontrols.h"
#include "labelbutton.h"
#include "paymentmethods.h"
#include "theme.h"
#include "twipsrect.h"
#include "valuerules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// Places inside the frame, in twips.
constexpr int CaptionLeft = 120;
constexpr int CaptionWidth = 1140;
constexpr int BoxLeft = 1290;
// The boxes end at 1290 + 2100 = 3390, and other controls are sized to the same edge: Find at 1290
// + 1125 + 975, and the two button columns at 120 + 1590 + 90 + 1590. A change to one width needs
// the others checked.
constexpr int BoxWidth = 2100;
constexpr int BoxHeight = 285;
// With boxes 285 high, this leaves 60 between one line and the next.
constexpr int LineStep = 345;
constexpr int FirstTop = 300;
constexpr int ButtonWidth = 1590;
constexpr int ButtonHeight = 435;
constexpr int ButtonGap = 90;

QRect onLine(int left, int top, int width)
{
    return twipsRect(left, top, width, BoxHeight);
}

// Pairs a button's look with the panel signal its click sends, so buildButtons can make all four
// in one loop.
struct ActionDesign {
    LabelButtonDesign design;
    void (DayBookOrderPanel::*signal)();
};
}  // namespace

// Works downwards with top as the running position, so a line added in the middle moves what
// stands below it.
DayBookOrderPanel::DayBookOrderPanel(QWidget* parent) : QGroupBox(QStringLiteral("Order"), parent)
{
    setObjectName(QStringLiteral("framOrder"));
    setFont(Fonts::sansSerif(Fonts::DefaultPointSize, true));

    int top = FirstTop;
    FormControls::caption(this, QStringLiteral("Receipt No.:"), "lblReceiptNo", onLine(CaptionLeft, top + 30, CaptionWidth));
    txtReceiptNo = FormControls::box(this, "txtReceiptNo", onLine(BoxLeft, top, 1035));
    // Find is 375 high against the box's 285, so it starts 45 higher to share the box's middle.
    auto* find = new LabelButton(this, {"lblFindOrder", "&Find", "shpFindOrder", ShapeWidget::Kind::RoundedRectangle, 975, 375,
                                        Theme::Outline},
                                 QPoint(BoxLeft + 1125, top - 45));
    m_buttons << find;
    connect(find, &LabelButton::clicked, this, &DayBookOrderPanel::findAsked);
    connect(txtReceiptNo, &QLineEdit::returnPressed, this, &DayBookOrderPanel::findAsked);

    top += LineStep + 60;
    txtName = readOnlyLine("Customer:", "lblName", "txtName", top);
    // From here top moves on inside the call, so each line depends on the one before and their
    // order is the order on screen.
    txtPhone = readOnlyLine("Phone:", "lblPhone", "txtPhone", top += LineStep);
    txtOrderDate = readOnlyLine("Ordered:", "lblOrderDate", "txtOrderDate", top += LineStep);
    txtDelivDate = readOnlyLine("Delivery:", "lblDelivDate", "txtDelivDate", top += LineStep);
    txtStatus = readOnlyLine("Status:", "lblStatus", "txtStatus", top += LineStep);
    txtCharges = readOnlyLine("Charges:", "lblCharges", "txtCharges", top += LineStep);
    txtPaid = readOnlyLine("Paid:", "lblPaid", "txtPaid", top += LineStep);
    txtBalanceDue = readOnlyLine("Balance Due:", "lblBalanceDue", "txtBalanceDue", top += LineStep);

    top += LineStep + 120;
    FormControls::caption(this, QStringLiteral("Amount:"), "lblAmount", onLine(CaptionLeft, top + 30, CaptionWidth));
    txtAmount = FormControls::box(this, "txtAmount", onLine(BoxLeft, top, 1035));
    // Return in the amount box asks for the payment just as Take Payment does.
    connect(txtAmount, &QLineEdit::returnPressed, this, &DayBookOrderPanel::paymentAsked);
    cboMethod = new QComboBox(this);
    cboMethod->setObjectName(QStringLiteral("cboMethod"));
    cboMethod->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    cboMethod->setGeometry(onLine(BoxLeft + 1095, top, BoxWidth - 1095));
    // Gives the box an entry from the start, so method() has an answer before the screen sets its
    // own list. The box must exist by now, because setMethods reads it.
    setMethods({QLatin1String(PaymentMethods::Cash)});
    top += LineStep;
    optAdvance = new QRadioButton(QStringLiteral("Advance"), this);
    optBalance = new QRadioButton(QStringLiteral("Balance"), this);
    optRefund = new QRadioButton(QStringLiteral("Refund"), this);
    FormControls::groupOptions(this, {{optAdvance, "optAdvance", twipsRect(CaptionLeft, top, 1080, BoxHeight)},
                                      {optBalance, "optBalance", twipsRect(CaptionLeft + 1140, top, 1080, BoxHeight)},
                                      {optRefund, "optRefund", twipsRect(CaptionLeft + 2280, top, 1020, BoxHeight)}});
    optAdvance->setChecked(true);
    buildButtons(top + LineStep + 90);
    FormControls::chainTabOrder({txtReceiptNo, txtAmount, cboMethod, optAdvance});
}

QLineEdit* DayBookOrderPanel::readOnlyLine(const char* caption, const char* captionName, const char* boxName, int top)
{
    FormControls::caption(this, QString::fromLatin1(caption), captionName, onLine(CaptionLeft, top + 30, CaptionWidth));
    QLineEdit* box = FormControls::box(this, boxName, onLine(BoxLeft, top, BoxWidth));
    box->setReadOnly(true);
    // Tab passes over these boxes, but a click still lets the operator select and copy the text.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

void DayBookOrderPanel::buildButtons(int top)
{
    using Kind = ShapeWidget::Kind;
    const ActionDesign actions[] = {
        {{"lblReady", "&Ready", "shpReady", Kind::RoundedRectangle, ButtonWidth, ButtonHeight, Theme::Outline},
         &DayBookOrderPanel::readyAsked},
        {{"lblTakePayment", "&Take Payment", "shpTakePayment", Kind::RoundedRectangle, ButtonWidth, ButtonHeight,
          Theme::Outline},
         &DayBookOrderPanel::paymentAsked},
        {{"lblCollected", "&Collected", "shpCollected", Kind::RoundedRectangle, ButtonWidth, ButtonHeight, Theme::Outline},
         &DayBookOrderPanel::collectedAsked},
        {{"lblOpenOrder", "&Open Order", "shpOpenOrder", Kind::RoundedRectangle, ButtonWidth, ButtonHeight,
          Theme::Outline},
         &DayBookOrderPanel::openAsked},
    };
    // Two to a row: the fourth button, i = 3, goes to column 1 of row 1, at left 120 + 1680 = 1800
    // and 525 below the first row.
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        const int left = CaptionLeft + int(i % 2) * (ButtonWidth + ButtonGap);
        const int rowTop = top + int(i / 2) * (ButtonHeight + ButtonGap);
        auto* button = new LabelButton(this, actions[i].design, QPoint(left, rowTop));
        connect(button, &LabelButton::clicked, this, actions[i].signal);
        // They follow Find, which the constructor put into the list first.
        m_buttons << button;
    }
}

// Writes the account into the boxes and then sets up the likely next payment. The receipt box is
// overwritten too, so it names the order shown however that order was reached.
void DayBookOrderPanel::showAccount(const OrderAccount& account)
{
    const DayBookOrder& order = account.order;
    // An amount that isn't known leaves its box empty, which keeps it apart from a real zero.
    const auto money = [](const std::optional<Amount>& amount) { return amount ? amount->toText() : QString(); };
    txtReceiptNo->setText(QString::number(order.receiptNo));
    const std::pair<QLineEdit*, QString> shown[] = {
        {txtName, DayBookListRows::customerText(order.name, order.deleted)},
        {txtPhone, order.phone},
        {txtOrderDate, DateToText(order.orderDate)},
        {txtDelivDate, DateToText(order.delivDate)},
        {txtStatus, DayBookListRows::statusText(order, false)},
        {txtCharges, money(order.charges)},
        {txtPaid, account.paid.toText()},
        {txtBalanceDue, money(account.balanceDue)},
    };
    for (const auto& [box, text] : shown) {
        box->setText(text);
        // setText leaves the cursor at the end, which would scroll a long name so that its
        // beginning is hidden.
        box->setCursorPosition(0);
    }
    // The balance due is offered; once something was paid, what is taken
    // next is the balance. What was paid for a deleted order can only be
    // given back.
    if (order.deleted) {
        txtAmount->setText(account.paid > Amount() ? account.paid.toText() : QString());
        optRefund->setChecked(true);
        return;
    }
    // With charges of 500 and 200 paid, 300 is offered and Balance is checked. A balance that is
    // unknown, zero or below zero offers nothing. Advance is proposed only while nothing was paid
    // and the order is not collected; a collected order gets Balance even if nothing was paid.
    const bool owes = account.balanceDue && *account.balanceDue > Amount();
    txtAmount->setText(owes ? account.balanceDue->toText() : QString());
    (account.paid == Amount() && !order.collectedAt ? optAdvance : optBalance)->setChecked(true);
    cboMethod->setCurrentIndex(0);
}

// The receipt number is left standing, so what the operator typed is still there after a search
// that found nothing.
void DayBookOrderPanel::clear()
{
    for (QLineEdit* box : {txtName, txtPhone, txtOrderDate, txtDelivDate, txtStatus, txtCharges, txtPaid, txtBalanceDue,
                           txtAmount})
        box->clear();
    optAdvance->setChecked(true);
    cboMethod->setCurrentIndex(0);
}

QString DayBookOrderPanel::typedReceipt() const
{
    return txtReceiptNo->text();
}

void DayBookOrderPanel::setTypedReceipt(const QString& text)
{
    txtReceiptNo->setText(text);
}

QString DayBookOrderPanel::amountText() const
{
    return txtAmount->text();
}

// Advance is the answer when neither of the other two is checked.
PaymentKind DayBookOrderPanel::kind() const
{
    if (optRefund->isChecked())
        return PaymentKind::Refund;
    return optBalance->isChecked() ? PaymentKind::Balance : PaymentKind::Advance;
}

// Replaces the methods offered but keeps the operator's choice if the new list still has it. Names
// are compared as stored in the item data, not as shown.
void DayBookOrderPanel::setMethods(const QStringList& methods)
{
    QStringList offered;
    for (int i = 0; i < cboMethod->count(); ++i)
        offered << cboMethod->itemData(i).toString();
    // The same list again changes nothing, so a call with no news doesn't disturb the box.
    if (offered == methods)
        return;
    // Must be read before clear(), which drops the current item and its data.
    const QString chosen = method();
    cboMethod->clear();
    for (const QString& name : methods)
        cboMethod->addItem(PaymentMethods::shown(name), name);
    // findData gives -1 when the chosen method is no longer offered, and then the first one is
    // taken.
    const int again = cboMethod->findData(chosen);
    cboMethod->setCurrentIndex(again >= 0 ? again : 0);
}

// The stored name, which may differ from the text the operator sees.
QString DayBookOrderPanel::method() const
{
    return cboMethod->currentData().toString();
}
