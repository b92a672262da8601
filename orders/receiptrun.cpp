/*
 * Sets up a report engine from the shop's receipt settings and runs it for one receipt number. The
 * settings are read before the engine is touched, so a failed read leaves it as it was.
 */
#include "receiptrun.h"

#include "blanks.h"
#include "connectiontext.h"
#include "receiptcolumns.h"
#include "reportengine.h"

QString ReceiptRun::reportFileFor(ReceiptSettings::Paper paper)
{
    switch (paper) {
    case ReceiptSettings::Paper::Roll80:
        return QStringLiteral("cust-80mm.rpt");
    case ReceiptSettings::Paper::Roll58:
        return QStringLiteral("cust-58mm.rpt");
    case ReceiptSettings::Paper::A5:
        // A5 shares the return below with a value outside the enumerators.
        break;
    }
    return QLatin1String(ReportFile);
}

QStringList ReceiptRun::copiesFor(int copies)
{
    // Zero and negative counts also give no marks; 3 still gives two.
    if (copies < 2)
        return {};
    return {QLatin1String(CustomerCopy), QLatin1String(ShopCopy)};
}

Outcome ReceiptRun::run(ReportEngine& CReportCust, const ConnectionSettings& connection, const QString& receiptNoText)
{
    const Result<ReceiptSettings> receipt = ReceiptSettings::read();
    if (!receipt.ok())
        return receipt.error();
    CReportCust.setReportFileName(reportFileFor(receipt.value().paper));
    CReportCust.setCopies(copiesFor(receipt.value().copies));
    CReportCust.setRowsCompletion(&ReceiptColumns::add);
    Outcome step = CReportCust.setConnect(ConnectionText::reportText(connection));
    // Each later step runs only while step holds no error.
    if (step.ok())
        step = CReportCust.setSelectionFormula(QStringLiteral("{customer.receipt_no} =") + TrimBlanks(receiptNoText));
    if (step.ok())
        step = CReportCust.setAction(1);
    return step;
}
