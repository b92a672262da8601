#pragma once

#include "dataerror.h"
#include "reportdocument.h"
#include "reportfile.h"
#include "reportquery.h"

#include <QDate>
#include <QString>

// Lays out a report file's table or form over the rows of its query, page by
// page, with the page header and footer on every page. "{page}", "{pages}",
// "{today}" and "{count}" in the file's own texts become the page number,
// the number of pages, the day's date and the number of rows; the rows'
// values are printed as stored.
namespace ReportLayout {
Result<ReportDocument> lay(const ReportDefinition& definition, const ReportRows& rows, const QString& title,
                           const QDate& today);

// A value as the report prints it in a format ("150.50" for money, at least
// two decimals and at most four; dates MM/DD/YYYY; a Null as nothing).
QString formatted(const FieldValue& value, ReportFormat format);
}  // namespace ReportLayout
