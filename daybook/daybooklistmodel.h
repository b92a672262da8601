#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

// One list of the day book as a table: rows of cells under column
// captions, each row standing for one order by its receipt number. Every
// cell carries a sort key beside its text, so that amounts, dates and
// numbers sort by value; numbers are right-aligned.
class DayBookListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int ReceiptRole = Qt::UserRole + 2;

    struct Column {
        QString caption;
        bool number = false;
    };
    struct Cell {
        QString text;
        QVariant sortKey;
    };
    struct Row {
        qint64 receiptNo = 0;
        QList<Cell> cells;
    };

    explicit DayBookListModel(QList<Column> columns, QObject* parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    QList<Row> m_rows;
};
