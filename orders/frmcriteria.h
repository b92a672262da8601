#pragma once

#include "searchdialog.h"

// The order search: one of six fields and a value, handed to the order
// screen as a record-set filter. A receipt number or date that fails its
// test is handed over as a filter no row satisfies, which the screen
// answers with its no-match message.
class frmCriteria : public SearchDialog {
    Q_OBJECT

public:
    explicit frmCriteria(RecordScreen& orderScreen, QWidget* parent = nullptr);
};
