#pragma once

#include "searchdialog.h"

// The employee search: one of eight fields and a value, handed to the
// employee screen as a record-set filter.
class frmEmpSearch : public SearchDialog {
    Q_OBJECT

public:
    explicit frmEmpSearch(RecordScreen& employeeScreen, QWidget* parent = nullptr);
};
