#pragma once

#include "dataerror.h"
#include "receiptsettings.h"
#include "settings.h"

#include <QString>
#include <QStringList>

class ReportEngine;

// The order screen's receipt: the report file for the paper the shop
// prints on, the copies it wants, and the run on the order shown.
namespace ReceiptRun {
constexpr const char* ReportFile = "cust.rpt";
constexpr const char* WindowTitle = "Kelmora DB         -Tandrel ";
constexpr const char* CustomerCopy = "Customer copy";
constexpr const char* ShopCopy = "Shop copy";

// cust.rpt for an A5 page, cust-80mm.rpt and cust-58mm.rpt for the rolls.
QString reportFileFor(ReceiptSettings::Paper paper);
// The marks of the copies: none for the customer's alone (unmarked), the
// customer's and the shop's for two.
QStringList copiesFor(int copies);

// Takes the paper and the copies from the settings, has the rows completed
// with what was paid for the order and what it still owes, then sets the
// connection text and the formula on the receipt number shown (its blanks
// removed) and runs the report. The first failing step ends it with its
// error.
Outcome run(ReportEngine& CReportCust, const ConnectionSettings& connection, const QString& receiptNoText);
}  // namespace ReceiptRun
