#pragma once

#include "searchdialog.h"

// The expenditure search: the date, one of the ten amounts or the total,
// equal to a typed value, handed to the expenditure screen as a filter.
class frmExpendSearch : public SearchDialog {
    Q_OBJECT

public:
    explicit frmExpendSearch(RecordScreen& expenditureScreen, QWidget* parent = nullptr);
};
