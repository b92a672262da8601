#pragma once

// What the order screen's tests share: stored orders made directly in the
// database, and an open order screen worked as the operator works it (label
// buttons clicked with the mouse, boxes read and filled by their names).
// Header only, so that each test program compiles just what it uses.

#include "activelabel.h"
#include "frmcustomer.h"
#include "garmentcatalogue.h"
#include "testdatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVariantMap>

#include <functional>

namespace OrderFixture {
// Stores one order named `name` with every count 0, three empty other
// lines, charges 100; `extra` overrides any column.
inline void insertOrder(const QString& name, const QVariantMap& extra = {})
{
    QVariantMap values{{"cust_name", name},        {"address", QStringLiteral("Street of ") + name},
                       {"phone", "555"},           {"order_date", "2003-12-31"},
                       {"deliv_date", "2004-01-05"}, {"other1", ":0"},
                       {"other2", ":0"},           {"other3", ":0"},
                       {"tot_qty", 0},             {"price", "100"}};
    for (const GarmentKind& kind : GarmentCatalogue::kinds())
        values.insert(QLatin1String(kind.column), 0);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    TestDatabase::insert(QStringLiteral("customer"), values);
}

// The stored orders as "name:charges", in receipt order, blank-separated.
inline QString storedOrders()
{
    QStringList rows;
    const qint64 count = TestDatabase::count(QStringLiteral("customer"));
    for (qint64 row = 0; row < count; ++row) {
        const auto pick = [row](const char* column) {
            return TestDatabase::scalar(QStringLiteral("select %1 from customer order by receipt_no limit 1 offset %2")
                                            .arg(QLatin1String(column))
                                            .arg(row));
        };
        rows << pick("cust_name").toString() + QLatin1Char(':') + QString::number(pick("price").toDouble());
    }
    return rows.join(QLatin1Char(' '));
}
}  // namespace OrderFixture

class OrderScreenDriver {
public:
    QPointer<frmCustomer> screen;

    // Opens a fresh order screen; `menuShown` runs when Back shows the menu.
    void open(std::function<void()> menuShown = {})
    {
        screen = new frmCustomer(std::move(menuShown));
        QVERIFY(screen->Load());
        screen->show();
    }

    void close() { delete screen.data(); }

    QLineEdit* box(const QString& name) const
    {
        auto* found = screen->findChild<QLineEdit*>(name);
        if (!found)
            qFatal("no box %s", qPrintable(name));
        return found;
    }
    QString text(const QString& name) const { return box(name)->text(); }
    QString recordNumber() const { return text(QStringLiteral("txtRecordNo")); }
    QString status() const { return screen->findChild<QLabel*>(QStringLiteral("lblSearchStatus"))->text(); }

    // A label button or a command button, clicked with the mouse.
    void click(const QString& name) const
    {
        if (auto* label = screen->findChild<ActiveLabel*>(name)) {
            QTest::mouseClick(label, Qt::LeftButton);
            return;
        }
        QTest::mouseClick(screen->findChild<QPushButton*>(name), Qt::LeftButton);
    }

    // The boxes a new order must have filled: name, both dates, charges.
    void fillValidOrder(const QString& name = QStringLiteral("Ali")) const
    {
        box(QStringLiteral("txtCustName"))->setText(name);
        box(QStringLiteral("txtOrderDate"))->setText(QStringLiteral("12/31/2003"));
        box(QStringLiteral("txtDelivDate"))->setText(QStringLiteral("01/05/2004"));
        box(QStringLiteral("txtPrice"))->setText(QStringLiteral("150.50"));
    }
};
