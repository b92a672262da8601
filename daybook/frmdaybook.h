#pragma once

#include "daybook.h"
#include "daylists.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class Connection;
class DayBookLists;
class DayBookOrderPanel;
class LabelButton;
class LabelButtonGroup;
class QLabel;
class QLineEdit;
class WindowDragHandler;

// The day book, reached from the main menu, which hides while it is shown:
// for a day (today unless another is typed) the orders due, the ready ones
// waiting, the orders taken and collected and the takings, and a
// customer's orders; on the order chosen, Ready, Take Payment, Collected
// and Open Order; Print the Day prints the day's report; What Customers
// Owe lists every order with money due. Each action is one
// transaction of the day book's records; what another counter changed
// meanwhile is refused, shown, and the lists read again. Without the day
// book's tables it says how to add them. Back (or closing it) shows the
// menu again; it deletes itself when closed.
class frmDayBook : public QWidget {
    Q_OBJECT

public:
    static constexpr int FormWidth = 14400;
    static constexpr int FormHeight = 8640;

    static constexpr const char* DayMessage = "Type the day as MM/DD/YYYY, month first (12/24/2026).";
    static constexpr const char* ChooseMessage = "Choose an order first: pick it in a list or type its receipt number.";
    static constexpr const char* ReceiptMessage = "Type the receipt number as a whole number above 0.";
    static constexpr const char* AmountMessage = "Type the amount as a number above 0 (150 or 150.50).";
    static constexpr const char* RackQuestion = "Rack place of receipt %1 (B-12), or leave it empty:";

    using Clock = std::function<QDateTime()>;
    // Opens the order screen on the order of this receipt number, the
    // screen's Back running back; false when the screen could not be
    // opened (it has said why).
    using OrderOpener = std::function<bool(qint64 receiptNo, std::function<void()> back)>;

    frmDayBook(std::function<void()> showMenu, OrderOpener openOrder, QWidget* parent = nullptr);

    // Where the time of an action and the day shown at first come from:
    // the counter's clock unless a test sets another.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Shows today.
    void Load();

    QDate shownDay() const { return m_day; }
    std::optional<qint64> chosenReceipt() const;
    bool dayBookInstalled() const { return m_installed; }
    DayBookLists* lists() const { return m_lists; }
    DayBookOrderPanel* orderPanel() const { return m_panel; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildDayLine();
    void buildButtons();

    void lblPreviousDay_Click();
    void lblShowDay_Click();
    void lblNextDay_Click();
    void lblReady_Click();
    void lblTakePayment_Click();
    void lblCollected_Click();
    void lblOpenOrder_Click();
    void lblPrintDay_Click();
    void lblOwed_Click();
    void lblCloseDay_Click();
    void lblPrintTags_Click();
    void lblRemind_Click();
    void lblRemindAll_Click();
    // Tells the customer of the order (ready, or waiting to be collected)
    // the shop's way; a failure is shown and recorded, never more.
    void lblBack_Click();
    void FindOrder();
    void FindCustomer();
    // A receipt number read by the scanner: the order is chosen and its rack
    // place shown large; a collected one is only said to be so.
    void ScanOrder(const QString& digits);
    void Form_MouseMove();

    void ShowDay(const QDate& day);
    // The shown day and the chosen order read again.
    void reload();
    void choose(qint64 receiptNo);
    // The order's account with its rack place, its messages shown; none
    // when it could not be read (said so).
    std::optional<OrderAccount> accountOf(qint64 receiptNo);
    // Where the shop asks for rack places: the place typed for the order
    // (empty for none); none when the operator cancelled.
    std::optional<QString> askRack(Connection& connection, qint64 receiptNo);
    // The rack place of an order waiting to be collected; empty for any other.
    static QString waitingRack(const OrderAccount& account);
    // Shows a rack place large beside the order; empty hides it.
    void showRack(const QString& rack);
    void setInstalled(bool installed);
    // The lists are read through the reading data source, the actions
    // stored through the shop's own.
    enum class Use { Reading, Storing };
    bool opened(Connection& connection, Use use = Use::Storing);
    // The chosen order, or a message to choose one.
    const OrderAccount* chosenOrElseAsk();
    // Shows the action's failure, or what it has to say beside its success
    // (stored although the database's answer was lost), then reads
    // everything again: whatever it was, the order may have changed.
    void afterAction(const DayBook& book, const Outcome& outcome);
    std::optional<QDate> typedDay() const;
    // The clock's time as the shop's clock shows it.
    QDateTime now() const { return m_clock().toTimeZone(m_shopZone); }

    QLineEdit* txtDay = nullptr;
    QLabel* lblDayName = nullptr;
    QLabel* lblNoDayBook = nullptr;
    QLabel* lblDayTakings = nullptr;
    QLabel* lblRack = nullptr;
    QLabel* lblMessages = nullptr;
    QList<LabelButton*> m_remindButtons;
    DayBookLists* m_lists = nullptr;
    DayBookOrderPanel* m_panel = nullptr;
    LabelButtonGroup* m_buttons = nullptr;
    WindowDragHandler* m_dragHandler = nullptr;

    std::function<void()> m_showMenu;
    OrderOpener m_openOrder;
    Clock m_clock;
    QTimeZone m_shopZone = QTimeZone::systemTimeZone();
    QDate m_day;
    bool m_installed = false;
    bool m_leaving = false;
    std::optional<DayLists> m_shown;
    std::optional<OrderAccount> m_chosen;
};
