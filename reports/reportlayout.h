#pragma once

#include "dataerror.h"
#include "reportdocument.h"
#include "reportfile.h"
#include "reportquery.h"
#include "settings.h"

#include <QDate>
#include <QString>

// Lays out a report file's table or form over the rows of its query, page by
// page, with the page header and footer on every page. In the file's own
// texts "{page}", "{pages}", "{today}", "{count}" and "{covers}" become the
// page number, the number of pages, the day's date, the number of rows and
// what the report covers; "{count:entry:entries}" the number of rows with
// the first word for one row and the second for any other number;
// "{shop_name}", "{shop_address}", "{shop_phone}" and "{receipt_footer}" the
// shop's details from the settings, and "{copy}" the copy's mark. The rows'
// values, what the report covers and the shop's details are printed as they
// are, never read for placeholders.
//
// A page on a receipt roll is as long as its longest page's content needs,
// its footer right below that content.
namespace ReportLayout {
struct Run {
    QString title;   // the window's title
    QDate today;
    QString covers;  // "All employees", "01/01/2001 – 01/31/2001"
    ShopDetails shop = {};
    QString copy = {};  // "Shop copy"; empty when one copy is printed
};

Result<ReportDocument> lay(const ReportDefinition& definition, const ReportRows& rows, const Run& run);

// A file's own text with its placeholders filled in.
QString filled(QString text, int page, int pages, std::size_t count, const Run& run);
}  // namespace ReportLayout
