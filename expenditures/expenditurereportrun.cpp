/*
 * Runs the expenditure report for a query and describes in words which dates the query covers. run
 * prepares the engine, gives it the text from coverage, and then starts the report. coverage
 * depends on the exact wording that frmExpendRptCrit builds, so a change to that wording must be
 * made in its patterns too.
 */
#include "expenditurereportrun.h"

#include "connectiontext.h"
#include "frmexpendrptcrit.h"
#include "messageseam.h"
#include "reportengine.h"
#include "valuerules.h"

#include <QRegularExpression>

void ExpenditureReportRun::run(ReportEngine& rptExpend, const ConnectionSettings& settings, const QString& query,
                               bool& ReportMode)
{
    // Each step is tried whatever became of the one before; the run's own
    // outcome tells whether anything was printed.
    (void)rptExpend.setConnect(ConnectionText::reportText(settings));
    if (!query.isEmpty()) {
        (void)rptExpend.setSelectionFormula(QString());
        (void)rptExpend.setSqlQuery(query);
    } else {
        (void)rptExpend.setSqlQuery(QLatin1String(AllExpendituresQuery));
    }
    // The coverage text has to be set before the action below, which produces the report.
    rptExpend.setCoverage(coverage(query));
    const Outcome ran = rptExpend.setAction(1);
    // Cleared before the error box opens, so report mode is already over while the user reads the
    // message.
    ReportMode = false;
    if (!ran.ok())
        MessageSeam::showError(rptExpend.windowParent(), ran.error());
}

QString ExpenditureReportRun::coverage(const QString& query)
{
    static const QRegularExpression oneDay(QStringLiteral("^select \\* from monthly_expend where monthly_expend\\.date = #([^#]*)#$"));
    static const QRegularExpression twoDays(
        QStringLiteral("^select \\* from monthly_expend where monthly_expend\\.date between #([^#]*)# and #([^#]*)#$"));
    if (query.isEmpty())
        return QStringLiteral("All expenditure data");
    // Only the dialog's own queries are put in words, read back exactly.
    if (const QRegularExpressionMatch day = oneDay.match(query); day.hasMatch()) {
        // Matching the pattern is not enough: the query is rebuilt from the parsed date and must
        // equal the original.
        const std::optional<QDate> date = DateFromText(day.captured(1));
        if (date && frmExpendRptCrit::dateQuery(*date) == query)
            return DateToText(*date);
    }
    if (const QRegularExpressionMatch days = twoDays.match(query); days.hasMatch()) {
        // betweenQuery puts the earlier date first, so a query with its dates reversed fails the
        // comparison and is shown as written.
        const std::optional<QDate> first = DateFromText(days.captured(1));
        const std::optional<QDate> last = DateFromText(days.captured(2));
        if (first && last && frmExpendRptCrit::betweenQuery(*first, *last) == query)
            return DateToText(*first) + QStringLiteral(" \u2013 ") + DateToText(*last);
    }
    return query;
}
