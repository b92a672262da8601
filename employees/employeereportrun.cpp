/*
 * Prints the employee report for a selection formula and words that formula for the report's
 * pages. run sets up the engine, has coverage describe the selection, starts the report and then
 * deals with its outcome. coverage parses the formula and recognises two simple shapes, one
 * employee by number and names containing a text; it falls back on the formula itself.
 */
#include "employeereportrun.h"

#include "connectiontext.h"
#include "messageseam.h"
#include "reportengine.h"
#include "selectionformula.h"

namespace {
constexpr QLatin1StringView IdColumn("emp_id");
constexpr QLatin1StringView NameColumn("emp_name");

// The typed text of a "*text*" pattern, its escapes undone.
std::optional<QString> containedText(const QString& pattern)
{
    // For "*ali*" the loop starts after the first star and gathers "ali*"; the closing star is
    // then chopped off.
    if (!pattern.startsWith(u'*'))
        return std::nullopt;
    QString text;
    bool endsInRun = false;
    for (qsizetype at = 1; at < pattern.size(); ++at) {
        const bool escaped =
            pattern[at] == u'\\' && at + 1 < pattern.size() && QStringView(u"*?\\").contains(pattern[at + 1]);
        // Skips the backslash so that only the character after it is kept: "*a\*b*" gives "a*b".
        if (escaped)
            ++at;
        text += pattern[at];
        // Holds for the last character only, so an escaped star at the end does not pass for the
        // closing one. A lone "*" never enters the loop and gives nothing.
        endsInRun = !escaped && pattern[at] == u'*';
    }
    if (!endsInRun)
        return std::nullopt;
    text.chop(1);
    return text;
}
}  // namespace

void EmployeeReportRun::run(ReportEngine& CReportEmp, const ConnectionSettings& settings, const QString& formula,
                            bool& ReportMode)
{
    // Each step is tried whatever became of the one before; the run's own
    // outcome tells whether anything was printed.
    (void)CReportEmp.setConnect(ConnectionText::reportText(settings));
    // Both branches set the query and the formula, so that neither is left over from an earlier
    // run on the same engine.
    if (!formula.isEmpty()) {
        (void)CReportEmp.setSqlQuery(QString());
        (void)CReportEmp.setSelectionFormula(formula);
    } else {
        (void)CReportEmp.setSqlQuery(QLatin1String(AllEmployeesQuery));
        (void)CReportEmp.setSelectionFormula(QString());
    }
    // Must come before the run, as the pages are to carry this text.
    CReportEmp.setCoverage(coverage(formula));
    const Outcome ran = CReportEmp.setAction(1);
    // Cleared before any error box opens, and whether or not the run succeeded.
    ReportMode = false;
    if (!ran.ok() && formula != QLatin1String(NoEmployeeFormula))
        MessageSeam::showError(CReportEmp.windowParent(), ran.error());
}

QString EmployeeReportRun::coverage(const QString& formula)
{
    const Result<std::optional<SelectionNode>> read = SelectionFormula::parse(formula);
    // A parse that succeeds without a node means there is no condition, hence every employee. This
    // test also makes the dereference below sound.
    if (read.ok() && !read.value())
        return QStringLiteral("All employees");
    if (read.ok()) {
        const SelectionNode& node = *read.value();
        // Only a bare comparison of the id with a number fits, such as {emp.emp_id} = 17, which
        // reads "Employee 17".
        if (node.type == SelectionNode::Type::Compare && node.op == SelectionNode::Operator::Equal
            && node.literalKind == SelectionNode::LiteralKind::Number
            && node.column.compare(IdColumn, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Employee %1").arg(node.text);
        if (node.type == SelectionNode::Type::Like && node.column.compare(NameColumn, Qt::CaseInsensitive) == 0) {
            if (const std::optional<QString> text = containedText(node.text))
                return QStringLiteral("Names containing '%1'").arg(*text);
        }
    }
    // Reached by formulas that don't parse as well as by those of another shape.
    return formula;
}
