/*
 * Builds one tab page for each entry of the Pages table and fills it from lists handed in by the
 * caller. A page's rows go into its model, a sort proxy orders them, and the view shows the proxy
 * with a summary line beneath. showDay fills the five pages of a day and keeps the day and today,
 * which setRows needs for the tab captions; showCustomerOrders fills the sixth from a search.
 * Choosing a row sends its receipt number out as orderPicked. The Pages table, m_pages and the tab
 * positions all go by the enum's values.
 */
#include "daybooklists.h"

#include "daybooklistmodel.h"
#include "paymentmethods.h"
#include "fonts.h"
#include "labelbutton.h"
#include "theme.h"
#include "twipsrect.h"
#include "valuerules.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace {
// What differs between the pages; buildPage makes the rest alike. A null otherDayCaption means the
// page keeps its usual caption whatever day is shown.
struct PageDesign {
    DayBookList list;
    const char* caption;
    const char* otherDayCaption;  // "%1" the day, for a list of one day
    const char* viewName;
    const char* summaryName;
};

// The entries must stand in the order of DayBookList, since they are found by Pages[list]:
// Collected is 3 and its entry is the fourth. Owed is 6 and has no entry here or in m_pages, so it
// must not be passed to anything that indexes by list.
constexpr PageDesign Pages[] = {
    {DayBookList::Due, "Due today", "Due %1", "lstDue", "lblDueSummary"},
    {DayBookList::Ready, "Ready, not collected", nullptr, "lstReady", "lblReadySummary"},
    {DayBookList::Taken, "Taken today", "Taken %1", "lstTaken", "lblTakenSummary"},
    {DayBookList::Collected, "Collected today", "Collected %1", "lstCollected", "lblCollectedSummary"},
    {DayBookList::Takings, "Takings", nullptr, "lstTakings", "lblTakingsSummary"},
    {DayBookList::Customer, "Customer's orders", nullptr, "lstCustomer", "lblCustomerSummary"},
};

QString orders(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 order") : QStringLiteral("%1 orders").arg(count);
}

// For sums that may fail. The failure becomes words inside the sentence, as in "3 orders taken,
// charges (too large to add up).", so a summary can be shown even without its total.
QString rupees(const Result<Amount>& amount)
{
    return amount.ok() ? QStringLiteral("Rs.") + amount.value().toText() : QStringLiteral("(too large to add up)");
}

QString rupees(Amount amount)
{
    return QStringLiteral("Rs.") + amount.toText();
}

// Up to three lines: the totals by kind, then the totals by method if there are any, then a note
// on payments whose order was deleted. The last two are left out when they would be empty.
QString takingsSummary(const Takings& takings)
{
    QString text = QStringLiteral("Advances %1   Balances %2   Refunds %3   Total %4")
                       .arg(rupees(takings.advance), rupees(takings.balance), rupees(takings.refund), rupees(takings.total));
    QStringList byMethod;
    for (const MethodTotal& method : takings.byMethod)
        byMethod << QStringLiteral("%1 %2").arg(PaymentMethods::shown(method.method), rupees(method.total));
    if (!byMethod.isEmpty())
        text += QStringLiteral("\nBy method: ") + byMethod.join(QStringLiteral("   "));
    qsizetype ofDeleted = 0;
    for (const Payment& payment : takings.payments)
        ofDeleted += payment.orderDeleted ? 1 : 0;
    if (ofDeleted == 1)
        text += QStringLiteral("\n1 of the payments belongs to an order deleted since.");
    else if (ofDeleted > 1)
        text += QStringLiteral("\n%1 of the payments belong to orders deleted since.").arg(ofDeleted);
    return text;
}
}  // namespace

// Building the pages in table order gives each tab the index of its enum value, which setRows
// relies on when it sets a tab's text.
DayBookLists::DayBookLists(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("tabLists"));
    setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    for (const PageDesign& design : Pages)
        buildPage(design.list);
}

// Makes the page, its model, proxy, view and summary, and stores the three that are needed later
// in m_pages. The Customer page gets a search line above its table.
void DayBookLists::buildPage(DayBookList list)
{
    const PageDesign& design = Pages[std::size_t(list)];
    auto* page = new QWidget(this);
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);

    if (list == DayBookList::Customer) {
        auto* search = new QWidget(page);
        search->setFixedHeight(Twips::toPixels(480));
        auto* prompt = new QLabel(QStringLiteral("Phone or name:"), search);
        prompt->setObjectName(QStringLiteral("lblCustomer"));
        prompt->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, true));
        prompt->setGeometry(twipsRect(0, 90, 1380, 285));
        txtCustomer = new QLineEdit(search);
        txtCustomer->setObjectName(QStringLiteral("txtCustomer"));
        txtCustomer->setGeometry(twipsRect(1440, 60, 2700, 285));
        m_findCustomer = new LabelButton(search, {"lblFindCustomer", "F&ind", "shpFindCustomer",
                                                  ShapeWidget::Kind::RoundedRectangle, 975, 375, Theme::Outline},
                                         QPoint(4260, 15));
        auto* hint = new QLabel(QStringLiteral("(a phone by its beginning, a name by any part)"), search);
        hint->setObjectName(QStringLiteral("lblCustomerHint"));
        hint->setGeometry(twipsRect(5340, 90, 4400, 285));
        // Return in the box and a click on Find send the same signal; whoever receives it reads
        // the text through customerTyped.
        connect(txtCustomer, &QLineEdit::returnPressed, this, &DayBookLists::customerSearchAsked);
        connect(m_findCustomer, &LabelButton::clicked, this, &DayBookLists::customerSearchAsked);
        layout->addWidget(search);
    }

    Page& made = m_pages[std::size_t(list)];
    made.model = new DayBookListModel(DayBookListRows::columns(list), this);
    auto* sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(made.model);
    // Sorting goes by the model's SortRole and not by the text shown. As text, 01/05/2027 would
    // come before 12/24/2026.
    sorted->setSortRole(DayBookListModel::SortRole);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted->setSortLocaleAware(true);

    made.view = new QTreeView(page);
    made.view->setObjectName(QLatin1String(design.viewName));
    made.view->setModel(sorted);
    made.view->setRootIsDecorated(false);
    made.view->setUniformRowHeights(true);
    made.view->setAllColumnsShowFocus(true);
    made.view->setAlternatingRowColors(true);
    made.view->setSelectionMode(QAbstractItemView::SingleSelection);
    made.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    made.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The records' own order (the ready ones oldest first) until the
    // operator sorts by a column.
    made.view->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's current indicator, so the indicator must
    // already be -1; with that the proxy keeps the order of the source rows.
    made.view->setSortingEnabled(true);
    made.view->header()->setStretchLastSection(false);
    made.view->header()->setSectionResizeMode(QHeaderView::Interactive);
    // The names take the room the other columns leave.
    for (int column = 0; column < made.model->columnCount(); ++column) {
        // The column is known by its header text, so this must match the caption given in
        // DayBookListRows::columns. If it doesn't, no column stretches.
        if (made.model->headerData(column, Qt::Horizontal).toString() == QLatin1String("Customer"))
            made.view->header()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    layout->addWidget(made.view, 1);

    // The receipt number is read from the index through the proxy, so it is right however the
    // table is sorted. The index is invalid when no row is current, for instance after the rows
    // are replaced, and then nothing is picked.
    const auto pick = [this](const QModelIndex& index) {
        if (index.isValid())
            emit orderPicked(index.data(DayBookListModel::ReceiptRole).toLongLong());
    };
    // The selection model belongs to the model set on the view, so this must come after setModel.
    // Moving to another row picks it here; activating a row that is already current picks it again
    // through the connection below.
    connect(made.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [pick](const QModelIndex& current) { pick(current); });
    connect(made.view, &QTreeView::activated, this, pick);

    made.summary = new QLabel(page);
    made.summary->setObjectName(QLatin1String(design.summaryName));
    made.summary->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, true));
    made.summary->setWordWrap(true);
    // A fixed height keeps the table from changing size when a summary takes more or fewer lines.
    made.summary->setFixedHeight(Twips::toPixels(600));
    made.summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(made.summary);

    addTab(page, QString::fromLatin1(design.caption));
}

QString DayBookLists::caption(DayBookList list, qsizetype count)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(Pages[std::size_t(list)].caption)).arg(count);
}

// The usual caption also stands when the day is invalid, as it is until showDay has run once.
// Pages without an otherDayCaption, such as Takings, never name the day.
QString DayBookLists::caption(DayBookList list, qsizetype count, const QDate& day, const QDate& today)
{
    const PageDesign& design = Pages[std::size_t(list)];
    if (!design.otherDayCaption || day == today || !day.isValid())
        return caption(list, count);
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(design.otherDayCaption).arg(DateToText(day))).arg(count);
}

void DayBookLists::setRows(DayBookList list, QList<DayBookListModel::Row> rows)
{
    // Counted before the rows are moved into the model, because the list can't be relied on
    // afterwards.
    const qsizetype count = rows.size();
    Page& page = m_pages[std::size_t(list)];
    page.model->setRows(std::move(rows));
    // Wide enough for what each column holds, with its caption.
    for (int column = 0; column < page.model->columnCount(); ++column)
        page.view->resizeColumnToContents(column);
    // The enum value serves as the tab index here. The caption uses the day stored by showDay, not
    // one passed in.
    setTabText(int(list), caption(list, count, m_day, m_today));
}

void DayBookLists::showDay(const DayLists& lists, const QDate& today)
{
    // Both dates must be stored before the first setRows, or the tabs would be captioned for the
    // day shown before.
    m_day = lists.day;
    m_today = today;
    const std::pair<DayBookList, const QList<OrderBalance>*> orderLists[] = {
        {DayBookList::Due, &lists.due},
        {DayBookList::Ready, &lists.ready},
        {DayBookList::Taken, &lists.taken},
        {DayBookList::Collected, &lists.collected},
    };
    // Inside this loop the name orders is the list and hides the function of that name.
    for (const auto& [list, orders] : orderLists)
        setRows(list, DayBookListRows::orderRows(list, *orders, today));
    setRows(DayBookList::Takings, DayBookListRows::paymentRows(lists.takings.payments));

    // An order counts as ready when it has a ready date: three due orders, two of them with one,
    // give "3 orders due, 2 of them ready."
    qsizetype readyDue = 0;
    for (const OrderBalance& order : lists.due)
        readyDue += order.order.readyOn ? 1 : 0;
    summary(DayBookList::Due)->setText(QStringLiteral("%1 due, %2 of them ready.").arg(orders(lists.due.size())).arg(readyDue));
    // An empty list gets its own sentence, since there is no longest wait to tell.
    summary(DayBookList::Ready)
        ->setText(lists.ready.isEmpty() ? QStringLiteral("No order is ready and waiting.")
                                        : QStringLiteral("%1 ready and not collected; the longest has waited %2 days.")
                                              .arg(orders(lists.ready.size()))
                                              .arg(DayLists::longestWait(lists.ready, today)));
    summary(DayBookList::Taken)
        ->setText(QStringLiteral("%1 taken, charges %2.").arg(orders(lists.taken.size()), rupees(DayLists::chargesOf(lists.taken))));
    summary(DayBookList::Collected)
        ->setText(QStringLiteral("%1 collected, charges %2.")
                      .arg(orders(lists.collected.size()), rupees(DayLists::chargesOf(lists.collected))));
    summary(DayBookList::Takings)->setText(takingsSummary(lists.takings));
}

// byPhone changes only the wording of the summary; the search itself is done by the caller. The
// rows keep the order they were found in until the operator sorts them.
void DayBookLists::showCustomerOrders(const FoundOrders& found, bool byPhone, const QDate& today)
{
    setRows(DayBookList::Customer, DayBookListRows::orderRows(DayBookList::Customer, found.orders, today));
    QString text = found.orders.isEmpty() ? QStringLiteral("No orders found by %1.").arg(byPhone ? "phone" : "name")
                                          : QStringLiteral("%1 found by %2, the newest first.")
                                                .arg(orders(found.orders.size()), byPhone ? "phone" : "name");
    // The search found more than it returned, so the count in the sentence is that of the rows
    // shown.
    if (found.more)
        text += QStringLiteral(" There are more; type more of it to narrow them.");
    summary(DayBookList::Customer)->setText(text);
}

// The Customer page keeps its rows, which come from a search and not from a day. The stored day is
// kept too, so an emptied tab may still read "Due 12/23/2026 (0)".
void DayBookLists::clearLists()
{
    for (const PageDesign& design : Pages) {
        if (design.list != DayBookList::Customer)
            setRows(design.list, {});
        summary(design.list)->clear();
    }
}

QString DayBookLists::customerTyped() const
{
    return txtCustomer->text();
}
