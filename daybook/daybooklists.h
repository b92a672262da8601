#pragma once

#include "customerorders.h"
#include "daybooklistrows.h"
#include "daylists.h"

#include <QTabWidget>

#include <array>

class DayBookListModel;
class LabelButton;
class QLabel;
class QLineEdit;
class QTreeView;

// The day book's lists, one page each: due, ready and not collected,
// taken, collected, the takings, and a customer's orders found by phone or
// name. Each list is a sortable table view with a line that sums it up;
// picking a row (by mouse or keys) picks its order.
class DayBookLists : public QTabWidget {
    Q_OBJECT

public:
    explicit DayBookLists(QWidget* parent = nullptr);

    void showDay(const DayLists& lists, const QDate& today);
    void showCustomerOrders(const FoundOrders& found, bool byPhone, const QDate& today);
    void clearLists();

    QTreeView* view(DayBookList list) const { return m_pages[std::size_t(list)].view; }
    DayBookListModel* model(DayBookList list) const { return m_pages[std::size_t(list)].model; }
    QLabel* summary(DayBookList list) const { return m_pages[std::size_t(list)].summary; }
    QString customerTyped() const;
    LabelButton* findCustomerButton() const { return m_findCustomer; }

    // "Due today (3)": the page's caption with the count of its rows.
    static QString caption(DayBookList list, qsizetype count);
    // "Due 12/23/2026 (3)" for a day other than today.
    static QString caption(DayBookList list, qsizetype count, const QDate& day, const QDate& today);

signals:
    void orderPicked(qint64 receiptNo);
    void customerSearchAsked();

private:
    struct Page {
        QTreeView* view = nullptr;
        DayBookListModel* model = nullptr;
        QLabel* summary = nullptr;
    };

    void buildPage(DayBookList list);
    void setRows(DayBookList list, QList<DayBookListModel::Row> rows);

    std::array<Page, 6> m_pages;
    QLineEdit* txtCustomer = nullptr;
    LabelButton* m_findCustomer = nullptr;
    QDate m_day;
    QDate m_today;
};
