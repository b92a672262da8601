#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QDialog;

// What the program's small modal dialogs with a band across the top share
// (a customer's orders, the price list): the program's icon, the title,
// a fixed size, the forms' default face and the theme's window colour, and
// the band itself, in the band colour (Shape1), with the title in bold at
// its left (lblTitle) and the band picture at its right (Image1).
namespace BandedDialog {
// Places in twips.
struct Design {
    const char* objectName;
    QString title;
    QSize size;
    int bandHeight;
    QRect titlePlace;
    QRect picturePlace;
};

// For a dialog made with ProgramWindow::FixedDialog.
void build(QDialog* dialog, const Design& design);
}  // namespace BandedDialog
