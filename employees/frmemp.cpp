/*
 * Builds the employee screen from one table of fields and moves a row between the record set and
 * the boxes. The boxes are created in table order, and showing a row relies on that order to pair
 * each box with its column. Entries are judged in firstRejectedEntry, while writeRecordFields does
 * no checks of its own. The net salary is worked out when a row is shown and is not written back.
 * A report's formula travels from the criteria dialog through FilterRecordSet to runReport.
 */
#include "frmemp.h"

#include "boxtext.h"
#include "fittingbox.h"
#include "formcontrols.h"
#include "frmempsearch.h"
#include "frmreportcriteria.h"
#include "messageseam.h"
#include "twipsrect.h"
#include "valuerules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {
using FormControls::CaptionColour;

const RecordScreenDesign Design{
    "frmEmp", "Kelmora ", 7950, 5355, QPoint(1965, 1350), "select * from emp", 3120, "Shape2", 1095,
};

constexpr int BoxHeight = 285;
constexpr int PictureWidth = 1455;
constexpr int PictureHeight = 855;

// One caption and its box, in twips; the caption stands left of the box.
struct EmpField {
    const char* column;  // nothing: a box the screen works out itself
    const char* boxName;
    const char* caption;
    const char* captionName;
    CaptionColour colour;
    int left;  // the caption's
    int top;
    int captionWidth;
    int boxWidth;
    // The box is read-only: set for the ID and the net salary, which the user does not type.
    bool locked;
};

// In the order the row is shown; the first two rows stand in the band.
constexpr std::array Fields{
    EmpField{"emp_id", "txtEmpId", "*Employee ID:", "lblEmpId", CaptionColour::Default, 180, 180, 1380, 1140, true},
    EmpField{"emp_name", "txtEmpName", "Name:", "lblEmpName", CaptionColour::Red, 2940, 180, 780, 2520, false},
    EmpField{"address", "txtAddress", "Address:", "lblAddress", CaptionColour::Default, 180, 1380, 1380, 5880, false},
    EmpField{"phone", "txtPhone", "Phone:", "lblPhone", CaptionColour::Default, 180, 1860, 1380, 1920, false},
    EmpField{"salary", "txtSalary", "Salary:", "lblSalary", CaptionColour::Red, 3900, 1860, 1740, 1800, false},
    EmpField{"attendance", "txtAttendance", "Attendance:", "lblAttendance", CaptionColour::Red, 180, 2340, 1380,
             1920, false},
    EmpField{"overtime", "txtOverTime", "Overtime (Rs):", "lblOverTime", CaptionColour::Default, 3900, 2340, 1740,
             1800, false},
    EmpField{"date", "txtDate", "Date:", "lblDate", CaptionColour::Red, 180, 600, 1380, 1140, false},
    EmpField{nullptr, "txtNetSalary", "*Net Salary:", "lblNetSalary", CaptionColour::Default, 4140, 600, 1080,
             1020, true},
};

// The hint stands right of the date box.
constexpr int HintLeft = 180 + 1380 + 1140 + 45;
// The hint runs from 2745 to 4065 twips, 75 short of the net salary caption at 4140; a wider hint
// would run into it.
constexpr int HintWidth = 1320;
}  // namespace

frmEmp::frmEmp(std::function<void()> showFreshMenu, QWidget* parent)
    : ReportingRecordScreen(Design, std::move(showFreshMenu), parent)
{
    // This has to come first: the tab chain and the focus below use pointers that stay null until
    // the boxes are built.
    buildBoxes();
    FormControls::chainTabOrder({txtEmpName, txtDate, txtAddress, txtPhone, txtSalary, txtAttendance, txtOverTime,
                                 recordNumberBox(), normalizeButton(), criteriaButton(), txtEmpId, txtNetSalary});
    txtEmpName->setFocus();
}

void frmEmp::buildBoxes()
{
    for (const EmpField& field : Fields) {
        FormControls::caption(this, QString::fromUtf8(field.caption), field.captionName,
                              twipsRect(field.left, field.top, field.captionWidth, BoxHeight), field.colour);
        // The box begins where its caption ends: the name's caption at 2940 is 780 wide, so its
        // box starts at 3720.
        QLineEdit* box = FormControls::box(
            this, field.boxName, twipsRect(field.left + field.captionWidth, field.top, field.boxWidth, BoxHeight));
        box->setReadOnly(field.locked);
        // Appended once for each field, without skipping, so that index i here stays index i in
        // Fields.
        m_boxes << box;
    }
    // These names must match boxName in Fields. A name that is not found leaves a null pointer,
    // which later code uses without a test.
    txtEmpId = boxOf("txtEmpId");
    txtEmpName = boxOf("txtEmpName");
    txtAddress = boxOf("txtAddress");
    txtPhone = boxOf("txtPhone");
    txtSalary = boxOf("txtSalary");
    txtAttendance = boxOf("txtAttendance");
    txtOverTime = boxOf("txtOverTime");
    txtDate = boxOf("txtDate");
    txtNetSalary = boxOf("txtNetSalary");
    for (QLineEdit* number : {txtEmpId, txtSalary, txtAttendance, txtOverTime, txtNetSalary})
        FittingBox::apply(number);

    FormControls::hint(this, QStringLiteral("(MM/DD/YYYY)"), "Label1", twipsRect(HintLeft, 600, HintWidth, BoxHeight));
    FormControls::bandPicture(this, "Image1",
                              twipsRect(Design.width - PictureWidth - 135, 120, PictureWidth, PictureHeight));
}

QLineEdit* frmEmp::boxOf(const char* boxName) const
{
    for (QLineEdit* box : m_boxes) {
        if (box->objectName() == QLatin1String(boxName))
            return box;
    }
    return nullptr;
}

Outcome frmEmp::showRecordFields()
{
    const RecordSet& set = recordSet();
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        // The net salary has no column to read; it is filled in after the loop.
        if (!Fields[std::size_t(i)].column)
            continue;
        // A missing or empty overtime shows as an empty box, like any Null.
        if (const Outcome shown =
                FormControls::showText(m_boxes[i], set, QLatin1String(Fields[std::size_t(i)].column));
            !shown.ok())
            return shown;
    }
    // Runs after the loop because it reads the salary and overtime boxes, which by then hold the
    // new row. If a field fails to show, the early return leaves the earlier net salary standing.
    BoxText::show(txtNetSalary, LeadingAmountSumText({txtSalary->text(), txtOverTime->text()}));
    return {};
}

// The first failing check decides the message, so the order here is the order in which the user
// hears of mistakes. Address and phone are accepted as they are, even empty.
std::optional<QString> frmEmp::firstRejectedEntry()
{
    const auto notNumeric = [](const QLineEdit* box) { return !IsNumericText(box->text()); };
    // A name made up only of a number, such as "123", is refused as well as an empty one.
    if (txtEmpName->text().isEmpty() || IsNumericText(txtEmpName->text()))
        return QLatin1String(NameMessage);
    if (!IsDateText(txtDate->text()))
        return QLatin1String(DateMessage);
    if (notNumeric(txtSalary))
        return QLatin1String(SalaryMessage);
    // The numeric test must stand first: it keeps the dereference from running on text that is no
    // number. The limit itself is allowed, so 31 passes and 31.5 is refused.
    if (notNumeric(txtAttendance) || *LocaleNumber(txtAttendance->text()) > MostAttendance)
        return QLatin1String(AttendanceMessage);
    if (notNumeric(txtOverTime))
        return QLatin1String(OvertimeMessage);
    return std::nullopt;
}

Outcome frmEmp::writeRecordFields()
{
    RecordSet& set = recordSet();
    // Attendance is the one value converted here, rounded down to a whole number, so 26.7 is
    // written as 26; the others go over as typed. The ID is left out.
    const std::pair<const char*, QVariant> values[] = {
        {"emp_name", txtEmpName->text()},
        {"address", txtAddress->text()},
        {"phone", txtPhone->text()},
        {"salary", txtSalary->text()},
        {"attendance", FlooredNumber(txtAttendance->text()).value_or(0)},
        {"overtime", txtOverTime->text()},
        {"date", txtDate->text()},
    };
    // Stops at the first column that fails; the columns before it have already been set in the
    // record set.
    for (const auto& [column, value] : values) {
        if (const Outcome written = set.setField(QLatin1String(column), value); !written.ok())
            return written;
    }
    return {};
}

void frmEmp::setAddDefaults()
{
    for (QLineEdit* box : m_boxes)
        box->clear();
    // Must follow the clearing loop, which empties this box too. With 0 in place, overtime passes
    // its numeric check untouched.
    txtOverTime->setText(QStringLiteral("0"));
}

void frmEmp::openSearchDialog()
{
    frmEmpSearch dialog(*this, this);
    MessageSeam::execDialog(dialog);
}

// The report criteria dialog opens here; on OK it hands its selection
// formula to FilterRecordSet, which brings it to runReport.
void frmEmp::openReportDialog()
{
    // ReportMode goes by reference, since both the dialog's opening and the report run change the
    // screen's own flag.
    frmReportCriteria::openForReport(this, ReportMode, txtEmpId->text(),
                                     [this](const QString& formula) { FilterRecordSet(formula); });
}

void frmEmp::runReport(const QString& selectionFormula)
{
    EmployeeReportRun::run(CReportEmp, AppSettings::readingConnection(), selectionFormula, ReportMode);
}
