#include "frmcriteria.h"

#include "ordersearch.h"

namespace {
// The options stand in reading order, two rows of three; the focus takes
// the lower row from the right: Delivery Date, Order Date, Phone Number.
constexpr int OptionTabOrder[] = {0, 1, 2, 5, 4, 3};

const SearchDialogDesign Design{
    .formName = "frmCriteria",
    .width = 4350,
    .height = 2910,
    .position = QPoint(3465, 1365),
    .options = orderSearchOptions(),
    .optionsPerRow = 3,
    .places = {.optionRowStep = 480, .optionHeight = 375, .criteriaTop = 1140, .boxTop = 1440, .okTop = 1980},
    .criteriaName = "lblCriteria",
    .criteriaCaption = "Critertia:",
    .hint = "(MM/DD/YYYY)",
    .optionTabOrder = OptionTabOrder,
    .failedValue = FailedValue::MatchNothing,
};
}  // namespace

frmCriteria::frmCriteria(RecordScreen& orderScreen, QWidget* parent)
    : SearchDialog(Design, orderScreen, parent)
{
}
