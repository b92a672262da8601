#pragma once

#include "dataerror.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Connection;
class QComboBox;
class QLabel;
class QLineEdit;
class RecordSet;

// The advance taken as a new order is typed, on a shop with the day book:
// the Advance box, shown only then. The order screen stores the order and
// its advance in one transaction (RecordSet::writeWithNewRow), so that an
// advance is never kept without its order nor an order stored without the
// advance the operator typed. Beside it, the way the advance is paid: the
// shop's methods (PaymentMethods), cash unless chosen.
class AdvanceBox : public QObject {
    Q_OBJECT

public:
    static constexpr const char* AdvanceMessage = "Enter a Valid Advance ! (An amount of 0 or more)";

    // The connection the order is stored on, when it is stored.
    using ConnectionOf = std::function<Connection&()>;

    AdvanceBox(QLabel* caption, QLineEdit* box, QComboBox* method, ConnectionOf connection, QObject* parent = nullptr);

    // A new order is begun: with the day book's tables, the box shows empty
    // and the method box offers these methods, the first chosen.
    void start(bool withDayBook, const QStringList& methods = {});
    // The order is stored or left: the box is hidden until the next.
    void stop();
    bool isOn() const { return m_on; }

    // Why the advance typed cannot be taken with these charges; nothing when
    // it can, or when the box is off.
    std::optional<QString> rejection(const QString& typedCharges) const;
    // With an advance typed, has the record set store it with the begun
    // order; nothing to do without one.
    Outcome writeWithNewOrder(RecordSet& set, const QString& typedCharges) const;

private:
    QLabel* m_caption;
    QLineEdit* m_box;
    QComboBox* m_method;
    ConnectionOf m_connection;
    bool m_on = false;
};
