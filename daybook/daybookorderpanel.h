#pragma once

#include "daybook.h"

#include <QGroupBox>
#include <QList>

#include <optional>

class LabelButton;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The order chosen in the day book: its receipt number (typed, or put
// there when the order is picked in a list), what it is and owes, the
// amount, kind and method of a payment (the balance due offered), and the four
// actions on it as label buttons. It shows; the screen acts.
class DayBookOrderPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit DayBookOrderPanel(QWidget* parent = nullptr);

    void showAccount(const OrderAccount& account);
    void clear();

    QString typedReceipt() const;
    void setTypedReceipt(const QString& text);
    QString amountText() const;
    PaymentKind kind() const;
    // The ways of paying offered beside the amount; cash is chosen after
    // each order shown.
    void setMethods(const QStringList& methods);
    QString method() const;

    QList<LabelButton*> labelButtons() const { return m_buttons; }

signals:
    void findAsked();
    void readyAsked();
    void paymentAsked();
    void collectedAsked();
    void openAsked();

private:
    QLineEdit* readOnlyLine(const char* caption, const char* captionName, const char* boxName, int top);
    void buildButtons(int top);

    QLineEdit* txtReceiptNo;
    QLineEdit* txtName;
    QLineEdit* txtPhone;
    QLineEdit* txtOrderDate;
    QLineEdit* txtDelivDate;
    QLineEdit* txtStatus;
    QLineEdit* txtCharges;
    QLineEdit* txtPaid;
    QLineEdit* txtBalanceDue;
    QLineEdit* txtAmount;
    QComboBox* cboMethod;
    QRadioButton* optAdvance;
    QRadioButton* optBalance;
    QRadioButton* optRefund;
    QList<LabelButton*> m_buttons;
};
