/*
 * Builds the expenditure screen and moves a row between its boxes and the record set. One table of
 * amounts drives most of the work: a box is created for each entry in table order, and showing,
 * checking and writing then pair box and entry by index. The total is read from its own column
 * when a row is shown, but worked out afresh from the boxes when the row is written. A report's
 * query travels from the criteria dialog through FilterRecordSet to runReport.
 */
#include "frmexpenditure.h"

#include "fittingbox.h"
#include "formcontrols.h"
#include "frmexpendrptcrit.h"
#include "frmexpendsearch.h"
#include "messageseam.h"
#include "shapewidget.h"
#include "theme.h"
#include "twipsrect.h"
#include "valueconversion.h"
#include "valuerules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {
using FormControls::CaptionColour;

const RecordScreenDesign Design{
    "frmExpenditure", "Kelmora ", 7920, 6990, QPoint(1980, 600), "select * from monthly_expend", 4680, "Shape2",
    1335,
};

// Places, in twips.
constexpr int BoxWidth = 1215;
constexpr int BoxHeight = 285;
// Just enough for a full MM/DD/YYYY date, such as 12/05/2001.
constexpr int DateMaxLength = 10;
// The left column's boxes end at 360 + 1440 + 1215 = 3015, well short of the right column at 4080.
// Widening captions or boxes uses up that gap.
constexpr int ColumnLefts[] = {360, 4080};
constexpr int CaptionWidth = 1440;
constexpr int AmountRowTops[] = {1620, 2100, 2580};
constexpr int UtilityTop = 3060;
// The rectangle ends at 4380, which leaves 195 twips below the last utility row (3900 + 285 =
// 4185). Another row would need a taller rectangle.
constexpr int UtilityHeight = 1320;
constexpr int UtilityRowTops[] = {3480, 3900};
constexpr int PictureWidth = 1455;
constexpr int PictureHeight = 855;

// One amount: its column, box, caption and the message that refuses it, and
// where it stands (column 0 or 1, row top).
struct AmountField {
    const char* column;
    const char* boxName;
    const char* caption;
    const char* captionName;
    const char* message;
    // Used directly as an index into ColumnLefts, so nothing but 0 or 1 is valid.
    int side;
    int top;
};

// In the order the row is shown, checked, written and added up: maintenance
// before stationery, unlike the order of the boxes on the screen.
constexpr std::array Amounts{
    AmountField{"material", "txtMaterial", "Material:", "lblMaterial",
                "Enter a Valid Material Price. ! (Either 0 or Any Numeric Value.)", 0, AmountRowTops[0]},
    AmountField{"plastic_bag", "txtPlasticBag", "Plastic Bag:", "lblPlasticBag",
                "Enter a Valid Plastic Bag Price. ! (Either 0 or Any Numeric Value.)", 1, AmountRowTops[0]},
    AmountField{"hanger", "txtHanger", "Hanger:", "lblHanger",
                "Enter a Valid Hanger Price. ! (Either 0 or Any Numeric Value.)", 0, AmountRowTops[1]},
    AmountField{"printer", "txtPrinter", "Printer:", "lblPrinter",
                "Enter a Valid Printer Price. ! (Either 0 or Any Numeric Value.)", 1, AmountRowTops[1]},
    AmountField{"elect_bill", "txtElectricity", "Electricity:", "lblElectBill",
                "Enter a Valid Electric Bill Price. ! (Either 0 or Any Numeric Value.)", 0, UtilityRowTops[0]},
    AmountField{"phone_bill", "txtPhone", "Phone:", "lblPhoneBill",
                "Enter a Valid Phone Bill Price. ! (Either 0 or Any Numeric Value.)", 1, UtilityRowTops[0]},
    AmountField{"gas_bill", "txtGas", "Gas:", "lblGasBill",
                "Enter a Valid Gas Bill Price. ! (Either 0 or Any Numeric Value.)", 0, UtilityRowTops[1]},
    AmountField{"water_bill", "txtWater", "Water:", "lblWaterBill",
                "Enter a Valid Water Bill Price. ! (Either 0 or Any Numeric Value.)", 1, UtilityRowTops[1]},
    AmountField{"maintain", "txtMaintain", "Maintenance:", "lblMaintenance",
                "Enter a Valid Maintenance Price. ! (Either 0 or Any Numeric Value.)", 1, AmountRowTops[2]},
    AmountField{"stationary", "txtStationary", "Stationary:", "lblStationary",
                "Enter a Valid Stationary Price. ! (Either 0 or Any Numeric Value.)", 0, AmountRowTops[2]},
};

// The boxes in the order the focus visits them: the screen's order.
constexpr const char* TabOrder[] = {"txtMaterial", "txtPlasticBag", "txtHanger", "txtPrinter", "txtStationary",
                                    "txtMaintain", "txtElectricity", "txtPhone",  "txtGas",     "txtWater"};
}  // namespace

frmExpenditure::frmExpenditure(std::function<void()> showFreshMenu, QWidget* parent)
    : ReportingRecordScreen(Design, std::move(showFreshMenu), parent)
{
    // Both build steps must run before the tab order is put together: the first creates the date
    // and total boxes, the second the amount boxes that are looked up by name below.
    buildBand();
    buildAmounts();
    QList<QWidget*> order{txtDate};
    // The lookup goes by object name, so each name in TabOrder must match a boxName in Amounts; a
    // misspelt one would put a null pointer into the chain.
    for (const char* boxName : TabOrder)
        order << findChild<QLineEdit*>(QLatin1String(boxName));
    // The total cannot be edited, so it comes after all the boxes that can.
    order << txtTotMonExpend << criteriaButton() << normalizeButton() << recordNumberBox();
    FormControls::chainTabOrder(order);
    txtDate->setFocus();
}

void frmExpenditure::buildBand()
{
    constexpr int top = 240;
    FormControls::caption(this, QStringLiteral("Date:"), "lblDate", twipsRect(240, top, 600, BoxHeight),
                          CaptionColour::Red);
    txtDate = FormControls::box(this, "txtDate", twipsRect(840, top, BoxWidth, BoxHeight), DateMaxLength);
    // The hint stands under the date box, not beside it: 240 + 285 + 30 puts it at 555, since the
    // total's caption takes the space to the right from 2280.
    FormControls::hint(this, QStringLiteral("(MM/DD/YYYY)"), "Label1",
                       twipsRect(840, top + BoxHeight + 30, 1320, BoxHeight));

    constexpr int totalLeft = 2280;
    constexpr int totalCaptionWidth = 2700;
    FormControls::caption(this, QStringLiteral("*Total Monthly Expenditure:"), "lblTotExpend",
                          twipsRect(totalLeft, top, totalCaptionWidth, BoxHeight));
    txtTotMonExpend =
        FormControls::box(this, "txtTotMonExpend", twipsRect(totalLeft + totalCaptionWidth, top, BoxWidth, BoxHeight));
    // The total is derived from the amounts, so typing into it is blocked; writeRecordFields does
    // not read this box.
    txtTotMonExpend->setReadOnly(true);
    FittingBox::apply(txtTotMonExpend);

    FormControls::bandPicture(this, "Image1",
                              twipsRect(Design.width - PictureWidth - 135, 240, PictureWidth, PictureHeight));
}

void frmExpenditure::buildAmounts()
{
    // The utility bills stand inside a rectangle headed by its caption.
    auto* utilities = new ShapeWidget(ShapeWidget::Kind::Rectangle, this);
    utilities->setObjectName(QStringLiteral("Shape1"));
    utilities->setBorderColor(Theme::Outline);
    utilities->setBorderWidth(Theme::ShapeBorderWidth);
    utilities->setGeometry(twipsRect(240, UtilityTop, Design.width - 480, UtilityHeight));
    // Sent to the bottom of the stacking order, so that the rectangle cannot cover the captions
    // and boxes that share its area.
    utilities->lower();
    FormControls::caption(this, QStringLiteral("Utility Bills:"), "Label3",
                          twipsRect(360, UtilityTop + 90, 1800, BoxHeight));

    for (const AmountField& field : Amounts) {
        // For the plastic bag, side 1 gives a caption at 4080 and a box at 4080 + 1440 = 5520.
        const int left = ColumnLefts[field.side];
        FormControls::caption(this, QString::fromUtf8(field.caption), field.captionName,
                              twipsRect(left, field.top, CaptionWidth, BoxHeight));
        // The position in this list is the only link between a box and its entry in Amounts.
        // Adding a box elsewhere, or in another order, would show and save amounts under the wrong
        // columns.
        m_amountBoxes << FormControls::box(this, field.boxName,
                                           twipsRect(left + CaptionWidth, field.top, BoxWidth, BoxHeight));
        FittingBox::apply(m_amountBoxes.last());
    }
}

QStringList frmExpenditure::amountTexts() const
{
    QStringList texts;
    for (const QLineEdit* box : m_amountBoxes)
        texts << box->text();
    return texts;
}

// Works from the text in the boxes, not from the record set, so unsaved edits count. A failure
// comes back as the error of the result, and the caller has to test it before taking the value.
Result<Amount> frmExpenditure::CalculateTotExpend() const
{
    return ValueConversion::amountsTotal(amountTexts());
}

Outcome frmExpenditure::showRecordFields()
{
    const RecordSet& set = recordSet();
    if (const Outcome shown = FormControls::showText(txtDate, set, QStringLiteral("date")); !shown.ok())
        return shown;
    for (std::size_t i = 0; i < Amounts.size(); ++i) {
        if (const Outcome shown =
                FormControls::showText(m_amountBoxes[qsizetype(i)], set, QLatin1String(Amounts[i].column));
            !shown.ok())
            return shown;
    }
    // Shows the stored total, not a new sum, so a row whose total differs from its amounts is
    // shown as it was saved.
    return FormControls::showText(txtTotMonExpend, set, QStringLiteral("tot_monthly_expend"));
}

// The date is judged first, then the amounts in table order. If both maintenance and stationary
// are wrong, maintenance is reported, although stationary comes earlier in the tab order.
std::optional<QString> frmExpenditure::firstRejectedEntry()
{
    if (!IsDateText(txtDate->text()))
        return QLatin1String(DateMessage);
    for (std::size_t i = 0; i < Amounts.size(); ++i) {
        if (!IsNumericText(m_amountBoxes[qsizetype(i)]->text()))
            return QString::fromUtf8(Amounts[i].message);
    }
    return std::nullopt;
}

Outcome frmExpenditure::writeRecordFields()
{
    RecordSet& set = recordSet();
    if (const Outcome written = set.setField(QStringLiteral("date"), txtDate->text()); !written.ok())
        return written;
    // Amounts are handed over as text, just as typed; only the total is turned into an Amount on
    // this side.
    for (std::size_t i = 0; i < Amounts.size(); ++i) {
        if (const Outcome written = set.setField(QLatin1String(Amounts[i].column), m_amountBoxes[qsizetype(i)]->text());
            !written.ok())
            return written;
    }
    // Worked out after the other fields are set, so if the sum overflows, the date and the amounts
    // are already in the record set when the error is returned.
    const Result<Amount> total = CalculateTotExpend();
    if (!total.ok())
        return total.error();
    return set.setField(QStringLiteral("tot_monthly_expend"), QVariant::fromValue(total.value()));
}

void frmExpenditure::setAddDefaults()
{
    txtDate->clear();
    txtTotMonExpend->clear();
    // A new entry starts with 0 in each amount, which the checks accept, so only the sums really
    // spent need typing. The date has no default and is left empty.
    for (QLineEdit* box : m_amountBoxes)
        box->setText(QStringLiteral("0"));
}

void frmExpenditure::openSearchDialog()
{
    frmExpendSearch dialog(*this, this);
    MessageSeam::execDialog(dialog);
}

// The expenditure report dialog opens here; on OK it hands its query (or
// the empty text for all rows) to FilterRecordSet, which brings it to
// runReport.
void frmExpenditure::openReportDialog()
{
    // The date is passed as it stands in the box, without a check here, so the dialog may receive
    // an empty or half-typed one.
    frmExpendRptCrit::openForReport(this, ReportMode, txtDate->text(),
                                    [this](const QString& query) { FilterRecordSet(query); });
}

void frmExpenditure::runReport(const QString& query)
{
    // The connection settings are fetched for each run instead of being kept by the screen.
    // ReportMode is passed by reference so that the run can clear it.
    ExpenditureReportRun::run(rptExpend, AppSettings::readingConnection(), query, ReportMode);
}
