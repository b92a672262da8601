#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
struct FoundOrders;

// A customer's orders, found by the beginning of the phone number or by a
// part of the name (letter case aside, in every script): each order's
// receipt number, dates, charges, status and balance due, the newest
// first. Opened from the order screen on the customer it shows; it keeps
// nothing, and reads with a connection of its own at each Find.
class frmCustomerOrders : public QDialog {
    Q_OBJECT

public:
    enum class By { Phone, Name };

    explicit frmCustomerOrders(QWidget* parent = nullptr);

    // Whether the shop keeps the orders' status and payments; without them
    // the operator is told how to add them, and the window is not to be
    // shown. A shop that cannot be reached shows the error box.
    bool Load();
    // Fills in what to look for and looks at once; nothing is looked for
    // when the text is empty.
    void lookFor(By by, const QString& typed);

private:
    void buildSearchRow();
    void buildList();
    void Find();
    void showOrders(const FoundOrders& found, By by);

    QRadioButton* optPhone;
    QRadioButton* optName;
    QLineEdit* txtCustomer;
    QPushButton* cmdFind;
    QTreeWidget* lstOrders;
    QLabel* lblFound;
};
