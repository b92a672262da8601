#pragma once

#include "columnstore.h"
#include "csvfield.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <vector>

// The lines of a CSV export, made straight from the column stores of a block
// of rows: each cell as CsvExport::field writes its value, in UTF-8, with
// no string made for the common cells (numbers, amounts, dates, and texts
// that need no guard). A cell that may need one, or that is not UTF-8 text
// of the store, takes the field's own way.
class CsvRowWriter {
public:
    explicit CsvRowWriter(CsvExport::FormulaGuard guard) : m_guard(guard) {}

    void appendHeader(const QStringList& names, QByteArray& line) const;
    // One row of the stores, CR LF included. A cell that holds an
    // unreadable value is written as a Null; the caller refuses those first.
    void appendRow(const std::vector<ColumnStore>& stores, std::size_t row, QByteArray& lines);

private:
    void appendText(QByteArrayView utf8, QByteArray& lines) const;
    static void appendAmount(qint64 units, QByteArray& lines);
    void appendDate(qint64 julianDay, QByteArray& lines);

    CsvExport::FormulaGuard m_guard;
    // The orders of a day come together: the last date's text is kept.
    qint64 m_lastDay = -1;
    QByteArray m_lastDate;
};
