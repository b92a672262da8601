#pragma once

#include "daybook.h"

#include <QDate>
#include <QDialog>
#include <QList>

#include <optional>

class DayBookListModel;
class LabelButtonGroup;
class QLabel;
class QTreeView;

// What customers owe, opened from the day book: every order whose charges
// are more than was paid for it, collected or not, the oldest first, with
// the days since it was collected, and the total owed. Print prints the
// list; Enter or a double click on an order chooses it in the day book and
// closes the window, as Back does without choosing.
class frmOwed : public QDialog {
    Q_OBJECT

public:
    // today counts the days since each order was collected.
    frmOwed(const QDate& today, QWidget* parent = nullptr);

    // Reads the list; false when it could not be read (the error box has
    // said why) and the window is not to be shown.
    bool Load();

    const QList<OrderBalance>& owed() const { return m_owed; }
    // The order chosen to go back to the day book with.
    std::optional<qint64> pickedReceipt() const { return m_picked; }
    QTreeView* list() const { return lstOwed; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildButtons();
    void lblPrint_Click();
    void lblBack_Click();
    void pick(qint64 receiptNo);

    QTreeView* lstOwed = nullptr;
    DayBookListModel* m_model = nullptr;
    QLabel* lblOwedSummary = nullptr;
    LabelButtonGroup* m_buttons = nullptr;
    QDate m_today;
    QList<OrderBalance> m_owed;
    std::optional<qint64> m_picked;
};
