#include "reportlayout.h"

#include "valuerules.h"

#include <QRegularExpression>

QString ReportLayout::filled(QString text, int page, int pages, const QDate& today, std::size_t count,
                             const QString& covers)
{
    static const QRegularExpression counted(QStringLiteral("\\{count:([^:{}]*):([^:{}]*)\\}"));
    const QString number = QString::number(count);
    text.replace(counted, number + u' ' + (count == 1 ? QStringLiteral("\\1") : QStringLiteral("\\2")));
    text.replace(QLatin1String("{page}"), QString::number(page));
    text.replace(QLatin1String("{pages}"), QString::number(pages));
    text.replace(QLatin1String("{today}"), DateToText(today));
    text.replace(QLatin1String("{count}"), number);
    // Last, so that nothing in what the report covers is read as a placeholder.
    text.replace(QLatin1String("{covers}"), covers);
    return text;
}
