#include "figuredesign.h"

#include "dialect.h"
#include "fieldvalue.h"
#include "valueconversion.h"

namespace {
constexpr FigureDesign Designs[] = {
    {"customer", "order_date", {{{"price", false}}}, 1, "Income"},
    // The employee screen shows a Null overtime as an empty box and its net
    // salary counts it as nothing; so does the salary figure.
    {"emp", "date", {{{"salary", false}, {"overtime", true}}}, 2, "Salary"},
    {"monthly_expend", "date", {{{"tot_monthly_expend", false}}}, 1, "Expenditure"},
};
}  // namespace

const FigureDesign& FigureDesign::of(PerformanceFigure figure)
{
    return Designs[int(figure)];
}

QString FigureDesign::dateCondition(const Dialect& dialect) const
{
    const QString date = dialect.quoted(QLatin1String(dateColumn));
    const QString parameter = dialect.parameter(ColumnKind::Date);
    return QStringLiteral("%1 >= %2 AND %1 <= %2").arg(date, parameter);
}

QVariantList FigureDesign::dateBinds(const QDate& first, const QDate& last)
{
    return {ValueConversion::toParameter(FieldValue::date(first)), ValueConversion::toParameter(FieldValue::date(last))};
}
