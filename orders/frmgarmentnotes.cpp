/*
 * Asks for one line of text for each garment kind of a receipt. The constructor makes a box per
 * kind, filled from the notes passed in, and notes() reads the boxes back for the caller; nothing
 * is stored here. m_kinds and m_boxes run in step, index for index, and both lookups rely on it.
 */
#include "frmgarmentnotes.h"

#include "messageseam.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

frmGarmentNotes::frmGarmentNotes(qint64 receiptNo, QList<Kind> kinds, const GarmentNotes::Notes& notes, QWidget* parent)
    : QDialog(parent), m_kinds(std::move(kinds))
{
    setObjectName(QStringLiteral("frmGarmentNotes"));
    setWindowTitle(QLatin1String(MessageSeam::Title));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Notes on the garments of receipt %1:").arg(receiptNo), this));
    // Made without a parent; the scroll area takes ownership in setWidget.
    auto* rows = new QWidget;
    auto* form = new QFormLayout(rows);
    // Goes through m_kinds, as the parameter was moved from.
    for (const Kind& kind : m_kinds) {
        auto* box = new QLineEdit(notes.value(kind.column), rows);
        box->setObjectName(QStringLiteral("txtNote_") + kind.column);
        // Also cuts a longer note already in the box.
        box->setMaxLength(int(GarmentNotes::MaxLength));
        form->addRow(kind.name + u':', box);
        m_boxes << box;
    }
    // 27 kinds and the other items may be more than a screen holds.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 360);
}

// A box left blank still gives an entry, with empty text.
GarmentNotes::Notes frmGarmentNotes::notes() const
{
    GarmentNotes::Notes notes;
    for (qsizetype i = 0; i < m_kinds.size(); ++i)
        notes.insert(m_kinds[i].column, m_boxes[i]->text());
    return notes;
}

// Null when the column is not among the kinds.
QLineEdit* frmGarmentNotes::noteBox(const QString& column) const
{
    for (qsizetype i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i].column == column)
            return m_boxes[i];
    }
    return nullptr;
}
