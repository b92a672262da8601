#include "expenditurereportrun.h"

#include "connectiontext.h"
#include "reportengine.h"

void ExpenditureReportRun::run(ReportEngine& rptExpend, const ConnectionSettings& settings, const QString& query,
                               bool& ReportMode)
{
    // Each step's failure is ignored on purpose: the report mode reports none.
    (void)rptExpend.setConnect(ConnectionText::reportText(settings));
    if (!query.isEmpty()) {
        (void)rptExpend.setSelectionFormula(QString());
        (void)rptExpend.setSqlQuery(query);
    } else {
        (void)rptExpend.setSqlQuery(QLatin1String(AllExpendituresQuery));
    }
    (void)rptExpend.setAction(1);
    ReportMode = false;
}
