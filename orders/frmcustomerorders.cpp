/*
 * Looks up orders by phone or name and lays them out as rows of a tree list. The constructor
 * builds the search row and the list first, because the tab order and the Find connection need
 * their widgets to exist. An operator's press of Find and a caller's lookFor take the same path:
 * Find reads the option and the text box, runs the query and hands the result to showOrders. Load
 * stands apart as the check to make before the window is shown.
 */
#include "frmcustomerorders.h"

#include "bandeddialog.h"
#include "commandbutton.h"
#include "connection.h"
#include "customerorders.h"
#include "daybookschema.h"
#include "fonts.h"
#include "formcontrols.h"
#include "messageseam.h"
#include "programwindow.h"
#include "settings.h"
#include "twipsrect.h"
#include "valuerules.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
// Places, in twips.
constexpr int FormWidth = 10200;
constexpr int FormHeight = 5700;
constexpr int BandHeight = 720;
constexpr int Margin = 150;
constexpr int SearchTop = 870;
constexpr int RowHeight = 315;
constexpr int ListTop = 1320;
constexpr int FoundHeight = 255;
constexpr int PictureWidth = 960;
constexpr int PictureHeight = 600;

// Columns comes last and is the count, not a column. A new column goes before it and needs an
// entry at the same position in both ColumnDesigns and the cells of showOrders; the compiler
// accepts a missing one and leaves a blank caption or cell.
enum Column { Receipt, Customer, Phone, Ordered, Delivery, Charges, Status, BalanceDue, Columns };

struct ColumnDesign {
    const char* caption;
    // Right-aligns the cells of the column; the caption in the header is not affected.
    bool number;
};

constexpr ColumnDesign ColumnDesigns[Columns] = {
    {"Receipt", true},    {"Customer", false}, {"Phone", false},  {"Ordered", false},
    {"Delivery", false},  {"Charges", true},   {"Status", false}, {"Balance Due", true},
};

// "Collected 12/24/2026 17:05" (the counter's local time), "Ready
// 12/20/2026" or "Not ready", as the day book says it.
QString statusOf(const DayBookOrder& order)
{
    // Tested before readyOn, so an order that has both shows as collected.
    if (order.collectedAt) {
        // Read as the shop's clock shows it.
        const QDateTime& at = *order.collectedAt;
        return QStringLiteral("Collected ") + DateToText(at.date()) + QLatin1Char(' ') + at.toString(QStringLiteral("hh:mm"));
    }
    if (order.readyOn)
        return QStringLiteral("Ready ") + DateToText(*order.readyOn);
    return QStringLiteral("Not ready");
}

// An amount that is absent gives an empty cell, which keeps it apart from an amount of zero.
QString amountText(const std::optional<Amount>& amount)
{
    return amount ? amount->toText() : QString();
}

QString ordersText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 order") : QStringLiteral("%1 orders").arg(count);
}
}  // namespace

frmCustomerOrders::frmCustomerOrders(QWidget* parent) : QDialog(parent, ProgramWindow::FixedDialog)
{
    // The last rectangle starts at 10200 - 960 - 120 = 9120 twips, which leaves 120 between it and
    // the right edge.
    BandedDialog::build(this, {"frmCustomerOrders", QStringLiteral("Customer's Orders"), QSize(FormWidth, FormHeight),
                               BandHeight, QRect(240, 150, 4200, 420),
                               QRect(FormWidth - PictureWidth - 120, 60, PictureWidth, PictureHeight)});
    buildSearchRow();
    buildList();
    FormControls::chainTabOrder({optPhone, optName, txtCustomer, cmdFind, lstOrders});
    connect(cmdFind, &QPushButton::clicked, this, &frmCustomerOrders::Find);
    txtCustomer->setFocus();
}

void frmCustomerOrders::buildSearchRow()
{
    optPhone = new QRadioButton(QStringLiteral("By &Phone"), this);
    optName = new QRadioButton(QStringLiteral("By &Name"), this);
    FormControls::groupOptions(this, {{optPhone, "optPhone", twipsRect(Margin, SearchTop, 1260, RowHeight)},
                                      {optName, "optName", twipsRect(Margin + 1320, SearchTop, 1260, RowHeight)}});
    optPhone->setChecked(true);
    // clicked comes from the operator's choice and not from setChecked, so lookFor can switch the
    // option without moving the focus.
    for (QRadioButton* option : {optPhone, optName})
        connect(option, &QRadioButton::clicked, this, [this] { txtCustomer->setFocus(); });
    txtCustomer = FormControls::box(this, "txtCustomer", twipsRect(Margin + 2700, SearchTop, 4200, RowHeight));
    cmdFind = new QPushButton(QStringLiteral("&Find"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, true));
    // A push button in a dialog is auto-default unless told otherwise, and Enter pressed in
    // another box could then set it off.
    cmdFind->setAutoDefault(false);
    pressOnEnter(cmdFind);
    cmdFind->setGeometry(twipsRect(Margin + 7020, SearchTop - 30, 1200, 375));
}

void frmCustomerOrders::buildList()
{
    lstOrders = new QTreeWidget(this);
    lstOrders->setObjectName(QStringLiteral("lstOrders"));
    lstOrders->setColumnCount(Columns);
    QStringList captions;
    for (const ColumnDesign& column : ColumnDesigns)
        captions << QString::fromLatin1(column.caption);
    lstOrders->setHeaderLabels(captions);
    lstOrders->setRootIsDecorated(false);
    lstOrders->setUniformRowHeights(true);
    lstOrders->setAllColumnsShowFocus(true);
    lstOrders->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstOrders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstOrders->header()->setSectionsMovable(false);
    // Without this the last column would be stretched to the edge, whatever width showOrders gives
    // it.
    lstOrders->header()->setStretchLastSection(false);
    // 5700 - 1320 - 150 - 255 - 90 = 3885 twips. The line below the list then starts at 1320 +
    // 3885 + 60 = 5265 and ends at 5520, inside the form's 5700.
    const int listHeight = FormHeight - ListTop - Margin - FoundHeight - 90;
    lstOrders->setGeometry(twipsRect(Margin, ListTop, FormWidth - 2 * Margin, listHeight));
    lblFound = FormControls::hint(this, QString(), "lblFound",
                                  twipsRect(Margin, ListTop + listHeight + 60, FormWidth - 2 * Margin, FoundHeight));
}

bool frmCustomerOrders::Load()
{
    Connection connection;
    Outcome opened = connection.open(AppSettings::connection());
    // The day book is asked about only over an open connection; a failure to open is carried in
    // the same Result, so one test below handles both errors.
    Result<bool> installed = opened.ok() ? DayBookSchema::isInstalled(connection) : Result<bool>(opened.error());
    if (!installed.ok()) {
        MessageSeam::showError(this, installed.error());
        return false;
    }
    if (!installed.value()) {
        MessageSeam::show(this, DayBookSchema::howToAdd());
        return false;
    }
    return true;
}

// The option and the text are set before Find runs, since Find takes both from the widgets and not
// from arguments.
void frmCustomerOrders::lookFor(By by, const QString& typed)
{
    (by == By::Phone ? optPhone : optName)->setChecked(true);
    txtCustomer->setText(typed);
    if (!typed.trimmed().isEmpty())
        Find();
}

void frmCustomerOrders::Find()
{
    const By by = optName->isChecked() ? By::Name : By::Phone;
    const QString typed = txtCustomer->text().trimmed();
    if (typed.isEmpty()) {
        lstOrders->clear();
        lblFound->clear();
        return;
    }
    Connection connection;
    // Result needs something to start with; this error is replaced on both branches below before
    // it is read.
    Result<FoundOrders> found = DataError{};
    if (const Outcome opened = connection.open(AppSettings::connection()); !opened.ok())
        found = opened.error();
    else
        found = by == By::Phone ? CustomerOrders::byPhoneBeginning(connection, typed)
                                : CustomerOrders::byName(connection, typed);
    // The list is touched only after a good result, so a failed search leaves the earlier rows and
    // their line in place.
    if (!found.ok()) {
        MessageSeam::showError(this, found.error());
        return;
    }
    showOrders(found.value(), by);
}

void frmCustomerOrders::showOrders(const FoundOrders& found, By by)
{
    lstOrders->clear();
    for (const OrderBalance& balance : found.orders) {
        const DayBookOrder& order = balance.order;
        // Giving the list as parent appends the row and makes the list its owner, so clear() above
        // deletes the rows of the last search. Rows stay in the order of found.orders; nothing is
        // sorted here.
        auto* row = new QTreeWidgetItem(lstOrders);
        const QString cells[Columns] = {
            QString::number(order.receiptNo), order.name, order.phone, DateToText(order.orderDate),
            DateToText(order.delivDate), amountText(order.charges), statusOf(order), amountText(balance.balanceDue),
        };
        for (int column = 0; column < Columns; ++column) {
            row->setText(column, cells[column]);
            if (ColumnDesigns[column].number)
                row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // Done once the rows are in, because the widths are measured from the contents.
    for (int column = 0; column < Columns; ++column)
        lstOrders->resizeColumnToContents(column);
    const char* how = by == By::Phone ? "phone" : "name";
    QString text = found.orders.isEmpty()
                       ? QStringLiteral("No orders found by %1.").arg(QLatin1String(how))
                       : QStringLiteral("%1 found by %2, the newest first.").arg(ordersText(found.orders.size()),
                                                                                  QLatin1String(how));
    // Added when the result holds only part of the matches; the count in the line is that of the
    // rows shown.
    if (found.more)
        text += QStringLiteral(" There are more; type more of it to narrow them.");
    lblFound->setText(text);
}
