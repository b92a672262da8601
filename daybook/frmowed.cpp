/*
 * Shows the orders with money due in a sortable list with a summary under it, and hands the one
 * picked back to the caller. The constructor only builds the empty window; Load has to succeed
 * before it is shown, since it reads the orders and their rack places into m_owed and fills the
 * model and the summary from there. The view looks at the model through a sorting proxy, while
 * printing takes m_owed itself, so a sort on the screen does not reach the report.
 */
#include "frmowed.h"

#include "activelabel.h"
#include "bandeddialog.h"
#include "connection.h"
#include "daybooklistmodel.h"
#include "daybooklistrows.h"
#include "daylists.h"
#include "fonts.h"
#include "formcontrols.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "labelbuttonkeys.h"
#include "messageseam.h"
#include "owedorders.h"
#include "owedreport.h"
#include "programwindow.h"
#include "rackplaces.h"
#include "settings.h"
#include "theme.h"
#include "twipsrect.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace {
// Places, in twips.
constexpr int FormWidth = 11400;
constexpr int FormHeight = 7500;
constexpr int BandHeight = 720;
constexpr int Margin = 150;
constexpr int ListTop = 870;
constexpr int ListHeight = 5280;
// The lower places follow from the list's: 870 + 5280 + 60 puts the summary at 6210 and the
// buttons at 6630, so buttons 435 high end at 7065, inside the form's 7500.
constexpr int SummaryTop = ListTop + ListHeight + 60;
constexpr int ButtonTop = SummaryTop + 420;
constexpr int PictureWidth = 960;
constexpr int PictureHeight = 600;
constexpr qreal ButtonPointSize = 9.75;

// The click handler is held as a member pointer, so one loop can make and connect the buttons.
struct ButtonPlace {
    LabelButtonDesign design;
    QPoint topLeft;
    void (frmOwed::*click)();
};

QString orders(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 order") : QStringLiteral("%1 orders").arg(count);
}

// Adds up the balances and counts the collected orders in one pass: balances of 100 and 50 with
// one order collected give 2 orders, 150 in all, 1 collected.
QString summaryOf(const QList<OrderBalance>& owed)
{
    if (owed.isEmpty())
        return QStringLiteral("No customer owes anything.");
    Amount total;
    qsizetype collected = 0;
    for (const OrderBalance& order : owed) {
        collected += order.order.collectedAt ? 1 : 0;
        // An order without a balance adds the same empty Amount the total starts from. The sum is
        // checked at each step, and one that fails gives a sentence without a total instead of a
        // wrong figure.
        const Result<Amount> grown = total.plus(order.balanceDue.value_or(Amount()));
        if (!grown.ok())
            return QStringLiteral("%1 owe more than can be added up; %2 of them collected.").arg(orders(owed.size())).arg(collected);
        total = grown.value();
    }
    return QStringLiteral("%1 owe Rs.%2 in all; %3 of them collected.").arg(orders(owed.size()), total.toText()).arg(collected);
}
}  // namespace

frmOwed::frmOwed(const QDate& today, QWidget* parent) : QDialog(parent, ProgramWindow::FixedDialog), m_today(today)
{
    BandedDialog::build(this, {"frmOwed", QStringLiteral("What Customers Owe"), QSize(FormWidth, FormHeight), BandHeight,
                               QRect(240, 150, 4800, 420),
                               QRect(FormWidth - PictureWidth - 120, 60, PictureWidth, PictureHeight)});
    // Without tracking, Qt reports moves only while a mouse button is held, and mouseMoveEvent
    // would not run when the pointer merely passes.
    setMouseTracking(true);

    m_model = new DayBookListModel(DayBookListRows::columns(DayBookList::Owed), this);
    auto* sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(m_model);
    // Columns are compared by the model's SortRole data, not by the text displayed.
    sorted->setSortRole(DayBookListModel::SortRole);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted->setSortLocaleAware(true);
    lstOwed = new QTreeView(this);
    lstOwed->setObjectName(QStringLiteral("lstOwed"));
    lstOwed->setModel(sorted);
    lstOwed->setRootIsDecorated(false);
    lstOwed->setUniformRowHeights(true);
    lstOwed->setAllColumnsShowFocus(true);
    lstOwed->setAlternatingRowColors(true);
    lstOwed->setSelectionMode(QAbstractItemView::SingleSelection);
    lstOwed->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstOwed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The oldest first until the operator sorts by a column.
    lstOwed->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's indicator, so the -1 has to be set before
    // this; with no sort column the proxy keeps the model's own order.
    lstOwed->setSortingEnabled(true);
    lstOwed->header()->setStretchLastSection(false);
    lstOwed->setGeometry(twipsRect(Margin, ListTop, FormWidth - 2 * Margin, ListHeight));
    // The index belongs to the proxy, which passes the role on to the model's row, so the receipt
    // is right under any sort.
    connect(lstOwed, &QTreeView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            pick(index.data(DayBookListModel::ReceiptRole).toLongLong());
    });

    lblOwedSummary = FormControls::caption(this, QString(), "lblOwedSummary",
                                           twipsRect(Margin, SummaryTop, FormWidth - 2 * Margin, 300));
    // Made before buildButtons, which adds each button to it.
    m_buttons = new LabelButtonGroup(this);
    buildButtons();
    lstOwed->setFocus();
}

void frmOwed::buildButtons()
{
    const auto button = [](const char* label, const char* caption, const char* shape) {
        return LabelButtonDesign{label, caption, shape, ShapeWidget::Kind::RoundedRectangle, 1455, 435, Theme::Outline};
    };
    // The second button starts at 240 + 1455 + 120 = 1815, leaving a gap of 120 twips.
    const ButtonPlace places[] = {
        {button("lblBack", "&Back", "shpBack"), {240, ButtonTop}, &frmOwed::lblBack_Click},
        {button("lblPrint", "&Print", "shpPrint"), {1815, ButtonTop}, &frmOwed::lblPrint_Click},
    };
    auto* keys = new LabelButtonKeys(this);
    for (const ButtonPlace& place : places) {
        auto* made = new LabelButton(this, place.design, place.topLeft);
        made->label()->setFont(Fonts::sansSerif(ButtonPointSize, true));
        connect(made, &LabelButton::clicked, this, place.click);
        m_buttons->add(made);
        keys->add(made);
    }
}

bool frmOwed::Load()
{
    Connection connection;
    Outcome step = connection.open(AppSettings::readingConnection());
    if (step.ok()) {
        const Result<QList<OrderBalance>> owed = OwedOrders::read(connection);
        // The rack places are read only when the orders were; otherwise the orders' error is
        // carried over, so racks alone tells how both reads went. m_owed is replaced only after
        // both succeeded.
        const Result<QHash<qint64, QString>> racks =
            owed.ok() ? RackPlaces::ofWaiting(connection) : Result<QHash<qint64, QString>>(owed.error());
        if (racks.ok()) {
            m_owed = owed.value();
            DayLists::putRacks(m_owed, racks.value());
        }
        step = racks.outcome();
    }
    if (!step.ok()) {
        MessageSeam::showError(this, step.error());
        return false;
    }
    m_model->setRows(DayBookListRows::orderRows(DayBookList::Owed, m_owed, m_today));
    // Widths are fitted after the rows are in, as they depend on the contents.
    for (int column = 0; column < m_model->columnCount(); ++column)
        lstOwed->resizeColumnToContents(column);
    lblOwedSummary->setText(summaryOf(m_owed));
    return true;
}

void frmOwed::pick(qint64 receiptNo)
{
    // Stored before accept ends the dialog, so that the caller finds the receipt there; Back
    // leaves it empty.
    m_picked = receiptNo;
    accept();
}

void frmOwed::lblPrint_Click()
{
    if (const Outcome printed = OwedReport::show(m_owed, m_today, this); !printed.ok())
        MessageSeam::showError(this, printed.error());
}

void frmOwed::lblBack_Click()
{
    reject();
}

void frmOwed::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer is over the form itself here, so no button should stay lit.
    m_buttons->putOut();
    QDialog::mouseMoveEvent(event);
}
