#pragma once

#include "garmentnotes.h"

#include <QDialog>
#include <QList>

class QLineEdit;

// The notes on an order's garments, one box for each kind the order counts
// (colour, stain, damage, instruction), printed on its tags and receipt.
// OK stores them all in one transaction; Cancel and closing leave them.
class frmGarmentNotes : public QDialog {
    Q_OBJECT

public:
    struct Kind {
        QString column;  // the garment's column, which keeps its note
        QString name;    // as the tags name it
    };

    frmGarmentNotes(qint64 receiptNo, QList<Kind> kinds, const GarmentNotes::Notes& notes, QWidget* parent = nullptr);

    GarmentNotes::Notes notes() const;
    QLineEdit* noteBox(const QString& column) const;

private:
    QList<Kind> m_kinds;
    QList<QLineEdit*> m_boxes;
};
