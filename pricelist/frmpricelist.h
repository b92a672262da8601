#pragma once

#include "connection.h"
#include "priceditems.h"

#include <QDialog>
#include <QList>

struct PriceList;
class QLabel;
class QLineEdit;

// The price-list window: a price for each garment kind and a default price
// for each of the three other items, and the express surcharge, each in a
// box where the order screen has its count. A change is stored as soon as
// its box is left (or Enter is pressed in it), in one transaction of its
// own; an emptied box takes the item off the list. Closing the window, by
// any route, first stores what is still unstored, and stays open when that
// is refused.
class frmPriceList : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* PriceMessage = "Enter a Valid Price ! (0 or More)";
    static constexpr const char* SurchargeMessage = "Enter a Valid Surcharge ! (0 or More Percent)";

    explicit frmPriceList(QWidget* parent = nullptr);
    ~frmPriceList() override;

    // Connects and shows the stored list. A failure shows the error box and
    // returns false; the window is then not to be shown.
    bool Load();

    void done(int result) override;

private:
    struct Line {
        PricedItem item;
        QLineEdit* box;
        QString storedText;  // what the box showed when it was last stored or read
    };

    void buildLines();
    void showList(const PriceList& list);
    // True when the line holds nothing unstored afterwards; a refusal or a
    // failure has shown its message and left the box as typed.
    bool storeChange(Line& line);

    Connection m_connection;
    QList<Line> m_lines;
    QLabel* lblStored = nullptr;
    bool m_storing = false;
};
