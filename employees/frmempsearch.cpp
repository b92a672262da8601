/*
 * Supplies the layout and the searchable columns for the employee search and leaves the behaviour
 * to SearchDialog, whose constructor receives both along with the employee screen. Each option
 * ties a button to a column and a value kind.
 */
#include "frmempsearch.h"

#include <array>

namespace {
using K = SearchValueKind;

// In the order OK tests them; the date stands for no option selected.
constexpr std::array Options{
    SearchOption{"optEmpId", "Employee ID", "emp_id", K::Number},
    SearchOption{"optEmpName", "Name", "emp_name", K::Text},
    SearchOption{"optAddress", "Address", "address", K::Text},
    SearchOption{"optPhone", "Phone", "phone", K::Text},
    SearchOption{"optSalary", "Salary", "salary", K::Number},
    SearchOption{"optAttendance", "Attendance", "attendance", K::Number},
    SearchOption{"optOverTime", "Overtime", "overtime", K::Number},
    SearchOption{"optDate", "Date (MM/DD/YYYY)", "date", K::Date},
};

// With three options to a row, the eight options fill rows of three, three and two.
const SearchDialogDesign Design{
    .formName = "frmEmpSearch",
    .width = 4815,
    .height = 2790,
    .position = std::nullopt,
    .options = Options,
    .optionsPerRow = 3,
    .places = {.criteriaTop = 1350, .boxTop = 1635, .okTop = 2295},
    .criteriaName = "Label1",
    .criteriaCaption = "Criteria:",
};
}  // namespace

frmEmpSearch::frmEmpSearch(RecordScreen& employeeScreen, QWidget* parent)
    : SearchDialog(Design, employeeScreen, parent)
{
}
