#include "employeereportrun.h"

#include "connectiontext.h"
#include "reportengine.h"

void EmployeeReportRun::run(ReportEngine& CReportEmp, const ConnectionSettings& settings, const QString& formula,
                            bool& ReportMode)
{
    // Each step's failure is ignored on purpose: the report mode reports none.
    (void)CReportEmp.setConnect(ConnectionText::reportText(settings));
    if (!formula.isEmpty()) {
        (void)CReportEmp.setSqlQuery(QString());
        (void)CReportEmp.setSelectionFormula(formula);
    } else {
        (void)CReportEmp.setSqlQuery(QLatin1String(AllEmployeesQuery));
        (void)CReportEmp.setSelectionFormula(QString());
    }
    (void)CReportEmp.setAction(1);
    ReportMode = false;
}
