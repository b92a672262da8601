/*
 * Answers a Qt view from two lists, the columns fixed at construction and the rows that setRows
 * replaces as a whole. Cells are matched to columns by position, so callers must build each row in
 * column order. A column's number flag decides the alignment of both its caption and its cells.
 */
#include "daybooklistmodel.h"

DayBookListModel::DayBookListModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void DayBookListModel::setRows(QList<Row> rows)
{
    // The reset tells attached views to drop their indexes and selection and read everything
    // again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int DayBookListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DayBookListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DayBookListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Row& row = m_rows[index.row()];
    // A row shorter than the columns yields an empty cell here instead of an index out of range.
    const Cell cell = row.cells.value(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cell.text;
    case SortRole:
        // Without a key of its own, a cell sorts by its text.
        return cell.sortKey.isValid() ? cell.sortKey : QVariant(cell.text);
    case ReceiptRole:
        return row.receiptNo;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(m_columns[index.column()].number ? Qt::AlignRight : Qt::AlignLeft)
                                   | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DayBookListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(m_columns[section].number ? Qt::AlignRight : Qt::AlignLeft)
                                   | Qt::AlignVCenter);
    return {};
}
