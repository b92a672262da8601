#include "reportingrecordscreen.h"

void ReportingRecordScreen::ClearStateOnLoad()
{
    ReportMode = false;
}

// The report run ends report mode however it went.
bool ReportingRecordScreen::HandFilterToReport(const QString& handed)
{
    if (!ReportMode)
        return false;
    RunReport(handed);
    ReportMode = false;
    return true;
}

// A dialog closed without OK leaves report mode set; it ends here, so that
// the next search filters the rows again.
void ReportingRecordScreen::Report()
{
    ReportMode = true;
    OpenReportDialog();
    ReportMode = false;
}
