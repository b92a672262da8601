#pragma once

#include "customerlookup.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTreeView>

#include <functional>

class Connection;

class QLineEdit;
class QStandardItemModel;

// The returning customers offered while a phone number is typed: a list
// under the phone box of the customers of earlier orders whose phone
// begins with the text, each with name, address, phone and last order
// date. Only a customer the operator chooses (a click on the row, or Enter
// or Tab on a row gone to with the arrow keys) is handed on; the box's own
// text is never changed by the offer, and a lookup that fails offers
// nothing. The list is part of the box's window, not a window of its own,
// so that it goes with the window whatever closes it.
class CustomerOffer : public QObject {
    Q_OBJECT

public:
    // The connection the customers are looked up on, at each keystroke.
    using ConnectionOf = std::function<Connection&()>;

    CustomerOffer(QLineEdit* phoneBox, ConnectionOf connection, QObject* parent = nullptr);

    // Off, the typing offers nothing and a list shown is closed; on again,
    // the next text typed is looked up afresh.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The customers offered now, in the list's order; empty when none is shown.
    const QList<KnownCustomer>& offered() const { return m_offered; }
    QTreeView* list() const { return m_list.data(); }

signals:
    void chosen(const KnownCustomer& customer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void offerFor(const QString& typed);
    void placeList();
    void goToRow(int row);
    int currentRow() const;
    void choose(int row);
    void hide();

    QLineEdit* m_phoneBox;
    ConnectionOf m_connection;
    CustomerLookup::PhoneTyping m_typing;
    QStandardItemModel* m_model;
    QPointer<QTreeView> m_list;  // the window's child: it may go first
    QList<KnownCustomer> m_offered;
    bool m_active = false;
};
