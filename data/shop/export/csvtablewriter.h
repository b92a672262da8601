#pragma once

#include "csvfield.h"
#include "dataerror.h"
#include "tablereader.h"

#include <functional>

class QIODevice;

// Writes the rows that a table reader's plan reads as CSV lines to a device:
// the plan's whole statement in one stream, or its ranges read by several
// streaming connections at once and written in their order, with only a
// few ranges' lines held at a time.
class CsvTableWriter {
public:
    // Called now and then with the rows written and the table's rows.
    using Progress = std::function<void(qint64 written, qint64 total)>;

    CsvTableWriter(QIODevice& device, qint64 total, const Progress& progress, CsvExport::FormulaGuard guard)
        : m_device(device), m_total(total), m_progress(progress), m_guard(guard)
    {
    }

    // The rows written, the header aside, as of one moment: the plan's
    // ranges in one snapshot where the engine shares one; otherwise the
    // ranges, and when another connection committed while they were read,
    // its whole statement once more on a device that can be written again
    // from its start (a file); on another device that fails. A value that
    // does not read as its column's kind stops the export after the rows
    // before it, with its row and column; a device that takes no more, with
    // the reason.
    Result<qint64> write(const TableReader::Plan& plan);

    // Connections that read ranges at once, at most.
    static constexpr int MaxReaders = 8;

private:
    struct RangesWritten {
        qint64 rows = 0;
        PartsReader::Moment moment = PartsReader::Moment::One;
    };

    Result<qint64> writeWhole(const TableReader::Plan& plan);
    Result<RangesWritten> writeRanges(const TableReader::Plan& plan);

    QIODevice& m_device;
    qint64 m_total;
    const Progress& m_progress;
    CsvExport::FormulaGuard m_guard;
};
