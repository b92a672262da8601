#pragma once

#include "formcontrols.h"
#include "recordscreen.h"
#include "receiptrun.h"
#include "reportengine.h"

#include <QList>

class AdvanceBox;
class ChargeSuggester;
class CustomerOffer;
class LabelButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct KnownCustomer;

// The order screen: one order of the customer table at a time, with its
// header, the 27 garment counts, three other items, the total and charges;
// while a new order is typed, the charges worked out from the shop's price
// list, the returning customers offered by phone and, with the day book,
// the advance taken; and each customer's orders (History).
class frmCustomer : public RecordScreen {
    Q_OBJECT

public:
    static constexpr const char* NameMessage = "Enter a Valid Name ! (Must Contain Alphabets)";
    static constexpr const char* DateMessage = "Enter Vaild Date ! (MM/DD/YYYY)";
    static constexpr const char* PriceMessage = "Enter a Valid Price ! ";

    explicit frmCustomer(std::function<void()> showFreshMenu, QWidget* parent = nullptr);

    // The total of the 30 quantity boxes as they stand.
    Result<qint32> CalculateTotQty() const;

protected:
    Outcome showRecordFields() override;
    std::optional<QString> firstRejectedEntry() override;
    Outcome writeRecordFields() override;
    void setAddDefaults() override;
    void openSearchDialog() override;
    void Report() override;
    QWidget* firstBox() override;
    Result<QString> deleteQuestion() override;

private:
    struct OtherLine {
        QLineEdit* name;
        QLineEdit* quantity;
        const char* column;
    };

    void buildHeader();
    void buildGarmentColumns();
    void buildTotals(int left, int top);
    void setTabOrderOfBoxes();
    QLineEdit* garmentBox(const char* boxName) const;
    QLabel* caption(const char* text, const char* name, int left, int top, int width,
                    FormControls::CaptionColour colour = FormControls::CaptionColour::Default);
    QLineEdit* box(const char* name, int left, int top, int width, int maxLength = 0);

    // The helps of a new order: the charges from the price list, the
    // returning customers offered by phone, the advance taken, and the
    // customer's orders.
    void buildNewOrderHelps(int left, int top);
    void buildHistoryButton();
    void startNewOrderHelps();
    void endNewOrderHelps();
    void fillChosenCustomer(const KnownCustomer& customer);
    void History();
    // Garment tags, where the counter prints them: the stored order's tags,
    // and the notes on its garments.
    void buildTagButtons();
    void showTagButtons(bool shown);
    std::optional<qint64> storedReceipt();
    void PrintTags();
    void Notes();

    QLineEdit* txtReceiptNo = nullptr;
    QLineEdit* txtCustName = nullptr;
    QLineEdit* txtAddress = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLineEdit* txtOrderDate = nullptr;
    QLineEdit* txtDelivDate = nullptr;
    QLineEdit* txtTotQty = nullptr;
    QLineEdit* txtPrice = nullptr;
    QList<QLineEdit*> m_garmentBoxes;  // catalogue order
    QList<OtherLine> m_otherLines;
    QCheckBox* chkExpress = nullptr;
    QLineEdit* txtDiscount = nullptr;
    QLineEdit* txtAdvance = nullptr;
    QComboBox* cboAdvanceMethod = nullptr;
    ChargeSuggester* m_chargeSuggester = nullptr;
    CustomerOffer* m_customerOffer = nullptr;
    AdvanceBox* m_advanceBox = nullptr;
    QList<LabelButton*> m_tagButtons;
    bool m_tagsOffered = false;
    ReportEngine CReportCust{QLatin1String(ReceiptRun::ReportFile), QLatin1String(ReceiptRun::WindowTitle), this};
};
