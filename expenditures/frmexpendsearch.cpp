/*
 * Describes the expenditure search to the shared SearchDialog as data. Each option pairs a caption
 * with the column it filters and the kind of value typed, and the design adds the form's size and
 * layout. The constructor hands this and the expenditure screen to the base class, which does the
 * rest.
 */
#include "frmexpendsearch.h"

#include <array>

namespace {
using K = SearchValueKind;

// In the order OK tests them; the total stands for no option selected.
constexpr std::array Options{
    SearchOption{"optDate", "Date (MM/DD/YYYY)", "date", K::Date},
    SearchOption{"optMaterial", "Material Price", "material", K::Number},
    SearchOption{"optPlasticBag", "Plastic Bag Price", "plastic_bag", K::Number},
    SearchOption{"optHanger", "Hanger Price", "hanger", K::Number},
    SearchOption{"optPrinter", "Printer Price", "printer", K::Number},
    SearchOption{"optElectricity", "Electricity Bill", "elect_bill", K::Number},
    SearchOption{"optPhone", "Phone Bill", "phone_bill", K::Number},
    SearchOption{"optGas", "Gas Bill", "gas_bill", K::Number},
    SearchOption{"optWater", "Water Bill", "water_bill", K::Number},
    SearchOption{"optMaintain", "Maintenance", "maintain", K::Number},
    SearchOption{"optStationary", "Stationary Price", "stationary", K::Number},
    SearchOption{"optNetExpend", "Net Expenditure", "tot_monthly_expend", K::Number},
};

// The twelve options at four to a row make three rows.
const SearchDialogDesign Design{
    .formName = "frmExpendSearch",
    .width = 6405,
    .height = 3165,
    .position = std::nullopt,
    .options = Options,
    .optionsPerRow = 4,
    .places = {.criteriaTop = 1350, .boxTop = 1635, .okTop = 2670},
    .criteriaName = "Label1",
    .criteriaCaption = "Criteria:",
};
}  // namespace

// Design is a namespace constant, so it outlives each dialog built on it.
frmExpendSearch::frmExpendSearch(RecordScreen& expenditureScreen, QWidget* parent)
    : SearchDialog(Design, expenditureScreen, parent)
{
}
