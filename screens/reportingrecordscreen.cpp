#include "reportingrecordscreen.h"

void ReportingRecordScreen::clearStateOnLoad()
{
    ReportMode = false;
}

// The report run ends report mode however it went.
bool ReportingRecordScreen::handFilterToReport(const QString& handed)
{
    if (!ReportMode)
        return false;
    runReport(handed);
    ReportMode = false;
    return true;
}

// A dialog closed without OK leaves report mode set; it ends here, so that
// the next search filters the rows again.
void ReportingRecordScreen::Report()
{
    ReportMode = true;
    openReportDialog();
    ReportMode = false;
}
