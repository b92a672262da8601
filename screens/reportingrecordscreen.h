#pragma once

#include "recordscreen.h"

// A record screen whose Report opens a report dialog that hands its text to
// FilterRecordSet: while the dialog is open (ReportMode) that text runs the
// report instead of narrowing the rows. The employee and expenditure
// screens are such screens.
class ReportingRecordScreen : public RecordScreen {
    Q_OBJECT

public:
    bool reportMode() const { return ReportMode; }

protected:
    using RecordScreen::RecordScreen;

    // The screen's report dialog, shown modally; it calls FilterRecordSet
    // with its text on OK.
    virtual void openReportDialog() = 0;
    // Runs the report on the text the dialog handed over.
    virtual void runReport(const QString& handed) = 0;

    bool ReportMode = false;

private:
    void clearStateOnLoad() final;
    bool handFilterToReport(const QString& handed) final;
    void Report() final;
};
