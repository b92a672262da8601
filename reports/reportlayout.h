#pragma once

#include "dataerror.h"
#include "reportdocument.h"
#include "reportfile.h"
#include "reportquery.h"

#include <QDate>
#include <QString>

// Lays out a report file's table or form over the rows of its query, page by
// page, with the page header and footer on every page. In the file's own
// texts "{page}", "{pages}", "{today}", "{count}" and "{covers}" become the
// page number, the number of pages, the day's date, the number of rows and
// what the report covers; "{count:entry:entries}" the number of rows with
// the first word for one row and the second for any other number. The rows'
// values are printed as stored, never read for placeholders.
namespace ReportLayout {
struct Run {
    QString title;   // the window's title
    QDate today;
    QString covers;  // "All employees", "01/01/2001 – 01/31/2001"
};

Result<ReportDocument> lay(const ReportDefinition& definition, const ReportRows& rows, const Run& run);

// A file's own text with its placeholders filled in.
QString filled(QString text, int page, int pages, const QDate& today, std::size_t count, const QString& covers);
}  // namespace ReportLayout
