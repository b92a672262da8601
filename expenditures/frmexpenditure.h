#pragma once

#include "amount.h"
#include "expenditurereportrun.h"
#include "reportengine.h"
#include "reportingrecordscreen.h"

#include <QList>

class QLineEdit;

// The expenditure screen: one entry of the monthly_expend table at a time,
// its date, the ten amounts spent and their total.
class frmExpenditure : public ReportingRecordScreen {
    Q_OBJECT

public:
    static constexpr const char* DateMessage = "Enter Vaild Date ! (MM/DD/YYYY)";

    explicit frmExpenditure(std::function<void()> showFreshMenu, QWidget* parent = nullptr);

    // The total of the ten amount boxes as they stand, each read as the
    // amount it is stored as ("1,500" as 1500); outside the amounts' range
    // it is an overflow error.
    Result<Amount> CalculateTotExpend() const;

protected:
    Outcome showRecordFields() override;
    std::optional<QString> firstRejectedEntry() override;
    Outcome writeRecordFields() override;
    void setAddDefaults() override;
    void openSearchDialog() override;
    void openReportDialog() override;
    void runReport(const QString& query) override;

private:
    void buildBand();
    void buildAmounts();
    QStringList amountTexts() const;

    QLineEdit* txtDate = nullptr;
    ReportEngine rptExpend{QLatin1String(ExpenditureReportRun::ReportFile),
                           QLatin1String(ExpenditureReportRun::WindowTitle), this};
    QList<QLineEdit*> m_amountBoxes;  // in the order the row is checked and written
    QLineEdit* txtTotMonExpend = nullptr;
};
