#include "frmmgraph.h"

#include "activelabel.h"
#include "fonts.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "messageseam.h"
#include "windowloss.h"
#include "performancechart.h"
#include "programwindow.h"
#include "settings.h"
#include "shapewidget.h"
#include "theme.h"
#include "twipsrect.h"
#include "windowdraghandler.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr qreal CaptionPointSize = 13.5;
constexpr QRect ChartPlace(360, 240, 7935, 5295);

// The date line under the chart, at its right, in twips.
constexpr int DateTop = 5640;
constexpr int DateHeight = 315;
constexpr QRect BetweenPlace(3960, DateTop + 45, 1260, DateHeight);
constexpr QRect Date1Place(5280, DateTop, 1215, DateHeight);
constexpr QRect AndPlace(6555, DateTop + 45, 480, DateHeight);
constexpr QRect Date2Place(7080, DateTop, 1215, DateHeight);
constexpr QRect HintPlace(7080, DateTop + DateHeight + 30, 1215, 255);

// The three label buttons, side by side at the bottom left.
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 495;
constexpr int ButtonLeft = 360;
constexpr int ButtonStep = ButtonWidth + 120;
constexpr int ButtonTop = 6000;

struct ButtonPlace {
    LabelButtonDesign design;
    void (frmMGraph::*click)();
};

const char* const NotDatesMessage = "Date entered is not in the desired format ! (MM/DD/YYYY)";
const char* const TooShortMessage = "Interval must be greater than or equal to 28 days ! ";

// The legend of a figure that failed: it has no amount to show.
const char* const NotAvailableLegend = "Not available";

struct ChartPoint {
    const char* label;
    std::optional<Amount> value;
};
}  // namespace

frmMGraph::frmMGraph(std::function<void()> showMenu, QWidget* parent)
    : QWidget(parent, ProgramWindow::Borderless), m_showMenu(std::move(showMenu))
{
    setObjectName(QStringLiteral("frmMGraph"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Kelmora DB"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsSize(FormWidth, FormHeight));
    ProgramWindow::fillBackground(this);

    Graph1 = new PerformanceChart(this);
    Graph1->setObjectName(QStringLiteral("Graph1"));
    Graph1->setGeometry(twipsRect(ChartPlace.x(), ChartPlace.y(), ChartPlace.width(), ChartPlace.height()));
    // The chart as the screen was designed: titles only.
    Graph1->setTitle(QStringLiteral("Kelmora DB "));
    Graph1->setAxisTitle(QStringLiteral("Amount"));
    Graph1->setDrawAction(PerformanceChart::Draw);

    buildDateLine();
    buildButtons();
    ShapeWidget::addWindowFrame(this, "Shape1");

    m_dragHandler = new WindowDragHandler(this, WindowDragger::Precision::WholeNumber16);
    connect(m_dragHandler, &WindowDragHandler::backgroundMouseMoved, this, &frmMGraph::Form_MouseMove);
    WindowLoss::watch(this);
}

// Deleted during an Update (whatever deleted it), the screen has not closed
// yet: the menu comes back, and the sums under way stop and return into
// nothing of it.
frmMGraph::~frmMGraph()
{
    *m_gone = true;
    if (m_updating && m_showMenu && !QCoreApplication::closingDown())
        m_showMenu();
}

void frmMGraph::buildDateLine()
{
    const auto label = [this](const char* name, const char* text, const QRect& place, bool bold) {
        auto* caption = new QLabel(QString::fromLatin1(text), this);
        caption->setObjectName(QLatin1String(name));
        caption->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, bold));
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        caption->setGeometry(twipsRect(place.x(), place.y(), place.width(), place.height()));
        return caption;
    };
    const auto box = [this](const char* name, const QRect& place) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(twipsRect(place.x(), place.y(), place.width(), place.height()));
        return edit;
    };
    lblBetween = label("lblBetween", "Between Date:", BetweenPlace, true);
    lblBetween->setAlignment(Qt::AlignRight | Qt::AlignTop);
    txtDate1 = box("txtDate1", Date1Place);
    lblAnd = label("lblAnd", "And:", AndPlace, true);
    txtDate2 = box("txtDate2", Date2Place);
    Label1 = label("Label1", "(MM/DD/YYYY)", HintPlace, false);
    setTabOrder(txtDate1, txtDate2);
}

void frmMGraph::buildButtons()
{
    using Kind = ShapeWidget::Kind;
    const ButtonPlace places[] = {
        {{"lblBack", "Back", "shpBack", Kind::RoundedRectangle, ButtonWidth, ButtonHeight, Theme::Outline},
         &frmMGraph::lblBack_Click},
        {{"lblPrint", "Print", "shpPrint", Kind::RoundedRectangle, ButtonWidth, ButtonHeight, Theme::Outline},
         &frmMGraph::lblPrint_Click},
        {{"lblUpdate", "Update", "shpUpdate", Kind::RoundedRectangle, ButtonWidth, ButtonHeight, Theme::Outline},
         &frmMGraph::lblUpdate_Click},
    };
    m_buttons = new LabelButtonGroup(this);
    LabelButton* made[std::size(places)];
    for (std::size_t i = 0; i < std::size(places); ++i) {
        made[i] = new LabelButton(this, places[i].design, QPoint(ButtonLeft + int(i) * ButtonStep, ButtonTop));
        made[i]->label()->setFont(Fonts::sansSerif(CaptionPointSize, true));
        connect(made[i], &LabelButton::clicked, this, places[i].click);
    }
    // Put out in this order when the mouse reaches the background.
    for (std::size_t i : {1, 0, 2})
        m_buttons->add(made[i]);
}

void frmMGraph::lblUpdate_Click()
{
    // The sums let events run, and with them this click once more: the
    // second Update would draw its period under the first one's title.
    if (m_updating)
        return;
    m_updating = true;
    m_firstText = txtDate1->text();
    m_secondText = txtDate2->text();
    const std::shared_ptr<const bool> gone = m_gone;
    const FigureValue income = CalculateIncome();
    if (*gone)
        return;
    if (InvalidPeriod) {
        InvalidPeriod = false;
        m_updating = false;
        closeIfAsked();
        return;
    }
    const FigureValue salary = CalculateSalary();
    if (*gone)
        return;
    const FigureValue expenditure = CalculateExpenditure();
    if (*gone)
        return;
    m_updating = false;
    if (closeIfAsked())
        return;
    DrawChart(income, salary, expenditure);
}

frmMGraph::FigureValue frmMGraph::CalculateIncome()
{
    m_period = FigurePeriod::test(m_firstText, m_secondText);
    if (m_period.verdict != FigurePeriod::Verdict::Valid) {
        const bool notDates = m_period.verdict == FigurePeriod::Verdict::NotDates;
        MessageSeam::show(this, QString::fromLatin1(notDates ? NotDatesMessage : TooShortMessage),
                          MessageSeam::Buttons::Ok, MessageSeam::Icon::Information);
        InvalidPeriod = true;
        return Amount();
    }
    return Figure(PerformanceFigure::Income);
}

frmMGraph::FigureValue frmMGraph::CalculateSalary()
{
    return Figure(PerformanceFigure::Salary);
}

frmMGraph::FigureValue frmMGraph::CalculateExpenditure()
{
    return Figure(PerformanceFigure::Expenditure);
}

// One figure, summed while the screen goes on repainting and moving. A
// failure shows the error box; the rows added before it are not the figure.
// Back or a close during the sum stops it: the screen is going, and its
// figures with it, without a box.
frmMGraph::FigureValue frmMGraph::Figure(PerformanceFigure figure)
{
    if (m_backWhenUpdated)
        return std::nullopt;
    SumOptions options;
    options.whileSumming = [] { QCoreApplication::processEvents(); };
    const std::shared_ptr<const bool> gone = m_gone;
    options.stopAsked = [this, gone] { return *gone || m_backWhenUpdated; };
    const FigurePeriod period = m_period;
    const FigureTotal total = PerformanceFigures::sum(figure, period, AppSettings::readingConnection(), options);
    if (*gone || m_backWhenUpdated)
        return std::nullopt;
    if (total.failure) {
        MessageSeam::showError(this, *total.failure);
        return std::nullopt;
    }
    return total.total;
}

void frmMGraph::DrawChart(FigureValue income, FigureValue salary, FigureValue expenditure)
{
    // Without all three figures there is no profit to work out.
    FigureValue profit;
    if (income && salary && expenditure) {
        const Result<Amount> worked = PerformanceFigures::profit(*income, *salary, *expenditure);
        if (worked.ok())
            profit = worked.value();
        else
            MessageSeam::showError(this, worked.error());
    }
    const ChartPoint points[PerformanceChart::PointCount] = {
        {"Income", income},
        {"Salary", salary},
        {"Expenditure", expenditure},
        {"Profit", profit},
    };

    Graph1->setKind(PerformanceChart::BarsKind);
    Graph1->setTitle(QStringLiteral("Kelmora Performance\n(") + m_firstText + QStringLiteral(" - ") + m_secondText
                     + QLatin1Char(')'));
    Graph1->setAxisTitle(QStringLiteral("Amount\n(Rs)"));
    // A printed graph is named after its period, as the reports are.
    Graph1->setPrintName(QStringLiteral("Performance %1 to %2")
                             .arg(m_period.lower.toString(Qt::ISODate), m_period.upper.toString(Qt::ISODate)));
    for (int number = 1; number <= PerformanceChart::PointCount; ++number) {
        Graph1->setCurrentPoint(number);
        Graph1->setPointLabel(QString::fromLatin1(points[number - 1].label));
        Graph1->setCurrentPoint(number);
        if (const std::optional<Amount>& value = points[number - 1].value)
            Graph1->setPointValue(*value);
        else
            Graph1->setPointNotAvailable();
    }
    for (int number = 1; number <= PerformanceChart::PointCount; ++number) {
        Graph1->setCurrentPoint(number);
        const std::optional<Amount>& value = points[number - 1].value;
        Graph1->setPointLegend(value ? QStringLiteral("Rs.") + value->toText() : QLatin1String(NotAvailableLegend));
    }
    Graph1->setDrawAction(PerformanceChart::Draw);
}

void frmMGraph::lblPrint_Click()
{
    Graph1->setDrawAction(PerformanceChart::Print);
}

void frmMGraph::lblBack_Click()
{
    close();
}

// Back and the window system's close (the close box, Alt+F4, the task bar)
// alike show the menu again and close the screen. While the sums let events
// run, closing would pull the screen from under them: it stops them, and
// Update closes the screen as soon as they have stopped.
void frmMGraph::closeEvent(QCloseEvent* event)
{
    if (m_updating) {
        m_backWhenUpdated = true;
        event->ignore();
        return;
    }
    if (m_showMenu)
        m_showMenu();
    QWidget::closeEvent(event);
}

bool frmMGraph::closeIfAsked()
{
    if (!std::exchange(m_backWhenUpdated, false))
        return false;
    close();
    return true;
}

void frmMGraph::Form_MouseMove()
{
    m_buttons->putOut();
}
