#pragma once

#include "customerlookup.h"

#include <QList>
#include <QObject>

#include <functional>

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QTreeView;

// The returning customers offered while a phone number is typed: a list
// under the phone box of the customers of earlier orders whose phone
// begins with the text, each with name, address, phone and last order
// date. Only a customer the operator chooses (a click, or Enter or Tab on a
// row reached with the arrow keys) is handed on; the box's own text is
// never changed by the offer, and a lookup that fails offers nothing.
class CustomerOffer : public QObject {
    Q_OBJECT

public:
    using Lookup = std::function<Result<QList<KnownCustomer>>(const QString& typed)>;

    CustomerOffer(QLineEdit* phoneBox, Lookup lookup, QObject* parent = nullptr);

    // Off, the typing offers nothing and a list shown is closed.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The customers offered now, in the list's order; empty when none is shown.
    const QList<KnownCustomer>& offered() const { return m_offered; }
    QTreeView* popup() const;

signals:
    void chosen(const KnownCustomer& customer);

private:
    void offerFor(const QString& typed);
    void hide();

    QLineEdit* m_phoneBox;
    Lookup m_lookup;
    QCompleter* m_completer;
    QStandardItemModel* m_model;
    QList<KnownCustomer> m_offered;
    bool m_active = false;
};
