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

const SearchDialogDesign Design{"frmEmpSearch", 4815, 2790, Options, 3};
}  // namespace

frmEmpSearch::frmEmpSearch(RecordScreen& employeeScreen, QWidget* parent)
    : SearchDialog(Design, employeeScreen, parent)
{
}
