/*
 * Dresses a dialog from one Design: window properties first, then the band, title and picture as
 * child widgets, with places and sizes turned from twips into pixels on the way.
 */
#include "bandeddialog.h"

#include "fonts.h"
#include "formcontrols.h"
#include "programwindow.h"
#include "shapewidget.h"
#include "theme.h"
#include "twipsrect.h"

#include <QDialog>
#include <QLabel>

namespace {
constexpr qreal TitlePointSize = 12;

QRect pixels(const QRect& twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}
}  // namespace

void BandedDialog::build(QDialog* dialog, const Design& design)
{
    dialog->setObjectName(QLatin1String(design.objectName));
    dialog->setWindowIcon(ProgramWindow::icon());
    dialog->setWindowTitle(design.title);
    dialog->setModal(true);
    dialog->setFixedSize(twipsSize(design.size.width(), design.size.height()));
    // Child widgets that set no font of their own inherit this one.
    dialog->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    ProgramWindow::fillBackground(dialog);

    auto* band = new ShapeWidget(ShapeWidget::Kind::Rectangle, dialog);
    band->setObjectName(QStringLiteral("Shape1"));
    band->setFillColor(Theme::Band);
    band->setBorderWidth(0);
    band->setGeometry(twipsRect(0, 0, design.size.width(), design.bandHeight));
    // A new child stacks above its siblings, so without this the band would cover widgets the
    // dialog already had there.
    band->lower();
    QLabel* title = FormControls::caption(dialog, design.title, "lblTitle", pixels(design.titlePlace));
    // Must follow caption(), whose own font this replaces.
    title->setFont(Fonts::sansSerif(TitlePointSize, true));
    FormControls::bandPicture(dialog, "Image1", pixels(design.picturePlace));
}
