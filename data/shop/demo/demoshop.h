#pragma once

#include "amount.h"
#include "customertable.h"
#include "dataerror.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>

class Connection;

// A plausible shop for trying the program and for measuring it on many
// orders: orders spread over the years with names, addresses and phones in
// several scripts, employees with an entry each month, and one expenditure
// row a month. Every row is one that the screens would save as it is shown.
// The rows depend only on the options: the same seed gives the same shop.
class DemoShop {
public:
    static constexpr int GarmentKinds = int(CustomerTable::GarmentKinds);
    static constexpr int OtherItems = int(CustomerTable::OtherItems);

    struct Options {
        qint64 orders = 10000;
        int years = 10;
        quint64 seed = 1;
    };

    struct Order {
        QString name;
        QString address;
        QString phone;
        QDate orderDate;
        QDate delivDate;
        std::array<int, GarmentKinds> garments{};  // in catalogue order
        std::array<QString, OtherItems> otherNames;
        std::array<int, OtherItems> otherCounts{};
        Amount price;

        // The stored other-item text: name, ":", count.
        QString otherText(int item) const;
        int totalQuantity() const;
    };

    struct EmployeeEntry {
        QString name;
        QString address;
        QString phone;
        Amount salary;
        int attendance = 0;
        QDate date;
        Amount overtime;
    };

    struct Expenditure {
        static constexpr int Amounts = 10;
        QDate date;
        // material, plastic bag, hanger, printer, electricity, phone, gas,
        // water, maintenance, stationery: the order of the stored columns.
        std::array<Amount, Amounts> amounts{};

        Amount total() const;
    };

    // What the progress line shows: rows written so far of all rows.
    using Progress = std::function<void(qint64 written, qint64 total)>;

    explicit DemoShop(Options options);

    const Options& options() const { return m_options; }
    // The shop's last day of business; the first lies the years before it.
    static QDate lastDay();
    QDate firstDay() const;

    Order order(qint64 index) const;
    qint64 employeeEntryCount() const;
    EmployeeEntry employeeEntry(qint64 index) const;
    qint64 expenditureCount() const;
    Expenditure expenditure(qint64 index) const;

    // Writes the whole shop into the open database in one transaction.
    // Refuses a database that holds orders already; writes nothing then.
    Outcome fill(Connection& connection, const Progress& progress = {}) const;

private:
    Options m_options;
};
