#include "reportlayout.h"

#include "valuerules.h"

#include <QRegularExpression>

#include <map>

QString ReportLayout::filled(QString text, int page, int pages, std::size_t count, const Run& run)
{
    static const QRegularExpression counted(QStringLiteral("\\{count:([^:{}]*):([^:{}]*)\\}"));
    const QString number = QString::number(count);
    text.replace(counted, number + u' ' + (count == 1 ? QStringLiteral("\\1") : QStringLiteral("\\2")));
    text.replace(QLatin1String("{page}"), QString::number(page));
    text.replace(QLatin1String("{pages}"), QString::number(pages));
    text.replace(QLatin1String("{today}"), DateToText(run.today));
    text.replace(QLatin1String("{count}"), number);
    // Last and in one pass, so that nothing in the texts from outside the
    // file is read as a placeholder.
    static const QRegularExpression outside(
        QStringLiteral("\\{(covers|shop_name|shop_address|shop_phone|receipt_footer|copy)\\}"));
    const std::map<QString, const QString*> values{
        {QStringLiteral("covers"), &run.covers},          {QStringLiteral("shop_name"), &run.shop.name},
        {QStringLiteral("shop_address"), &run.shop.address}, {QStringLiteral("shop_phone"), &run.shop.phone},
        {QStringLiteral("receipt_footer"), &run.shop.receiptFooter}, {QStringLiteral("copy"), &run.copy}};
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator found = outside.globalMatch(text); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        result += QStringView(text).sliced(from, match.capturedStart() - from);
        result += *values.at(match.captured(1));
        from = match.capturedEnd();
    }
    result += QStringView(text).sliced(from);
    return result;
}
