#pragma once

#include "ordersearch.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordScreen;

// The order search: one of six fields and a value, handed to the order
// screen as a record-set filter. Closing it by its close box hands nothing.
class frmCriteria : public QDialog {
    Q_OBJECT

public:
    explicit frmCriteria(RecordScreen& orderScreen, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Search();
    OrderSearchField chosenField() const;

    RecordScreen& m_orderScreen;
    QRadioButton* optReceiptNo;
    QRadioButton* optCustName;
    QRadioButton* optAddress;
    QRadioButton* optDelivDate;
    QRadioButton* optOrderDate;
    QRadioButton* optPhone;
    QLabel* Label1;
    QLabel* lblCriteria;
    QLineEdit* txtCriteria;
    QPushButton* cmdOK;
};
