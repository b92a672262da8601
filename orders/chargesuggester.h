#pragma once

#include "pricelist.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

// The order screen's help with the charges of a new order: with the shop's
// price list set, the Charges box shows the charge worked out from the
// counts (express and discount as the two boxes beside it say) as they are
// typed, until the operator types a charge of their own, which then stays
// as typed. Without a price list the boxes stay hidden and the Charges box
// is the operator's alone.
class ChargeSuggester : public QObject {
    Q_OBJECT

public:
    struct Controls {
        QLineEdit* charges;
        QCheckBox* express;
        QLabel* discountCaption;
        QLineEdit* discount;
    };
    // A quantity box and the order's column it counts.
    struct CountBox {
        QString item;
        QLineEdit* box;
    };

    ChargeSuggester(const Controls& controls, const QList<CountBox>& counts, QObject* parent = nullptr);

    // A new order is begun, its Charges box empty: with a list that prices
    // anything, the help shows and the charges follow the counts typed,
    // rounded as the shop's setting says.
    void start(std::optional<PriceList> list, ChargeRounding rounding);
    // The order is stored or left: the help is hidden until the next.
    void stop();
    bool isOn() const { return m_list.has_value(); }

private:
    void suggest();
    void chargesEdited(const QString& text);

    Controls m_controls;
    QList<CountBox> m_counts;
    std::optional<PriceList> m_list;  // set while a new order with a price list is typed
    ChargeRounding m_rounding = ChargeRounding::Paisa;
    bool m_chargesOfOwn = false;
};
