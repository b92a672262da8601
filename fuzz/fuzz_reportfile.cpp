// The report-file reader: any text is read or refused with its line, and a
// file read has what a report needs: a query (or rows the program supplies),
// a table's columns with widths
// that divide a line, or a form's lines.

#include "fuzzcheck.h"
#include "reportfile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString content = fuzzText(data, size);
    const Result<ReportDefinition> read = ReportFiles::parse(content, QStringLiteral("fuzz.rpt"));
    if (!read.ok()) {
        FUZZ_CHECK(read.error().description.startsWith(QLatin1String("The report file fuzz.rpt cannot be ")),
                   read.error().description);
        return 0;
    }
    const ReportDefinition& definition = read.value();
    FUZZ_CHECK(!definition.query.isEmpty() || definition.rowsSupplied, content);
    double line = 0;
    for (const ReportColumn& column : definition.columns) {
        FUZZ_CHECK(std::isfinite(column.width) && column.width > 0 && column.width <= ReportColumn::MaxWidth, content);
        FUZZ_CHECK(!column.value.columns.isEmpty(), content);
        line += column.width;
    }
    FUZZ_CHECK(std::isfinite(line), content);
    if (definition.layout == ReportDefinition::Layout::Table)
        FUZZ_CHECK(!definition.columns.empty(), content);
    else
        FUZZ_CHECK(!definition.lines.empty(), content);
    for (const QString& column : definition.namedColumns())
        FUZZ_CHECK(!column.isEmpty(), content);
    return 0;
}
