/*
 * Turns a screen's design, given in twips, into pixel geometry and creates the common controls on
 * the form. Everything hangs on two heights: the button rows start at buttonsTop, and the search
 * frame and status box stand a fixed offset below it. Stacking follows creation order, so the band
 * is lowered and the frame along the edge raised again once the rest exists. The pointers gathered
 * on the way go back to the screen, which can later find a label button by its name.
 */
#include "recordscreenlayout.h"

#include "activelabel.h"
#include "commandbutton.h"
#include "fonts.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "programwindow.h"
#include "recordscreenbuttons.h"
#include "shapewidget.h"
#include "theme.h"
#include "twipsrect.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace {
// The common controls' places, in twips, from the window's edges and from
// the top of the upper button row.
constexpr int EdgeMargin = 240;
constexpr int ButtonGap = 300;
constexpr int RowGap = 480;
// Measured from the upper row's top. The lower row starts at 480 and is 375 high, so it ends at
// 855 and leaves 165 twips free above the search frame.
constexpr int BottomRowOffset = 1020;
constexpr int BottomBoxWidth = 3480;
constexpr int BottomBoxHeight = 840;
constexpr int CommandWidth = 1455;
constexpr int CommandHeight = 375;

// Which label goes where: upper row, lower row, and the two at the ends.
constexpr const char* UpperRow[] = {"lblAdd", "lblUpdate", "lblDelete", "lblReport"};
// Must stay as long as UpperRow, because one loop index places both: equal positions stand one
// above the other, lblAdd over lblFirst.
constexpr const char* LowerRow[] = {"lblFirst", "lblPrevious", "lblNext", "lblLast"};

QFont captionFont()
{
    return Fonts::sansSerif(Fonts::DefaultPointSize, true);
}

void shapeForm(QWidget* form, const RecordScreenDesign& design)
{
    // The size is fixed because the controls get absolute places once, here, and no layout would
    // move them if the form were resized.
    form->setFixedSize(twipsSize(design.width, design.height));
    form->move(Twips::toPixels(design.position.x()), Twips::toPixels(design.position.y()));
    ProgramWindow::fillBackground(form);
}

// Four buttons in each row, centred between Back and Exit.
void placeLabelButtons(QWidget* form, const RecordScreenDesign& design, LabelButtonGroup* buttons)
{
    const LabelButtonDesign* sample = RecordScreenButtons::design(u"lblAdd");
    // Four ovals and three gaps make 4 * 1080 + 3 * 300 = 5220 twips. On a form 12000 wide rowLeft
    // is 3390, the buttons start at 3390, 4770, 6150 and 7530, and the last ends at 8610, again
    // 3390 from the edge.
    const int rowWidth = 4 * sample->width + 3 * ButtonGap;
    const int rowLeft = (design.width - rowWidth) / 2;
    auto place = [&](const char* labelName, int left, int top) {
        // The name has to be in the design table: the lookup answers null for another one, and its
        // result is dereferenced at once.
        auto* button = new LabelButton(form, *RecordScreenButtons::design(QString::fromLatin1(labelName)), QPoint(left, top));
        buttons->add(button);
    };
    for (int i = 0; i < 4; ++i) {
        place(UpperRow[i], rowLeft + i * (sample->width + ButtonGap), design.buttonsTop);
        place(LowerRow[i], rowLeft + i * (sample->width + ButtonGap), design.buttonsTop + RowGap);
    }
    const LabelButtonDesign* back = RecordScreenButtons::design(u"lblBack");
    // Half a row gap down, 240 twips, puts Back and Exit midway between the two rows, since the
    // buttons are equally high.
    place("lblBack", EdgeMargin, design.buttonsTop + RowGap / 2);
    // Back's width serves for Exit too; the two designs share it, so both keep the same margin to
    // their edge.
    place("lblExit", design.width - EdgeMargin - back->width, design.buttonsTop + RowGap / 2);
}

void placeSearchFrame(QWidget* form, int top, RecordScreenControls& controls)
{
    controls.framSearch = new QGroupBox(QStringLiteral("Search"), form);
    controls.framSearch->setObjectName(QStringLiteral("framSearch"));
    controls.framSearch->setFont(captionFont());
    controls.framSearch->setGeometry(twipsRect(EdgeMargin, top, BottomBoxWidth, BottomBoxHeight));
    // The frame is the parent of both buttons, so their places count from the frame's corner and
    // they move with it.
    controls.cmdCriteria = new QPushButton(QStringLiteral("&Criteria"), controls.framSearch);
    controls.cmdCriteria->setObjectName(QStringLiteral("cmdCriteria"));
    controls.cmdCriteria->setGeometry(twipsRect(180, 330, CommandWidth, CommandHeight));
    controls.cmdNormalize = new QPushButton(QStringLiteral("&Normalize"), controls.framSearch);
    controls.cmdNormalize->setObjectName(QStringLiteral("cmdNormalize"));
    // Criteria covers 180 to 1635 and Normalize 1845 to 3300, which leaves 180 twips at either
    // side of the 3480 wide frame. A change to CommandWidth needs this left edge changed as well.
    controls.cmdNormalize->setGeometry(twipsRect(1845, 330, CommandWidth, CommandHeight));
    for (QPushButton* button : {controls.cmdCriteria, controls.cmdNormalize}) {
        button->setFont(captionFont());
        button->setAutoDefault(false);
        pressOnEnter(button);
    }
}

void placeStatusBox(QWidget* form, const RecordScreenDesign& design, int top, RecordScreenControls& controls)
{
    // Mirrors the search frame at the right edge. The two boxes need a form at least 2 * 240 + 2 *
    // 3480 = 7440 twips wide, or they overlap.
    const int statusLeft = design.width - EdgeMargin - BottomBoxWidth;
    auto* statusBox = new ShapeWidget(ShapeWidget::Kind::Rectangle, form);
    statusBox->setObjectName(QStringLiteral("Shape12"));
    statusBox->setBorderColor(Theme::Outline);
    statusBox->setBorderWidth(Theme::StatusBoxBorderWidth);
    // Starts 60 twips lower and is 60 shorter than the search frame, so both end at top + 840.
    statusBox->setGeometry(twipsRect(statusLeft, top + 60, BottomBoxWidth, BottomBoxHeight - 60));

    auto* statusCaption = new QLabel(QStringLiteral("Status:"), form);
    statusCaption->setObjectName(QStringLiteral("Label2"));
    statusCaption->setGeometry(twipsRect(statusLeft + 120, top + 120, 1500, 255));
    controls.lblSearchStatus = new QLabel(form);
    controls.lblSearchStatus->setObjectName(QStringLiteral("lblSearchStatus"));
    controls.lblSearchStatus->setGeometry(twipsRect(statusLeft + 120, top + 420, 1500, 255));
    auto* recordCaption = new QLabel(QStringLiteral("Record No."), form);
    recordCaption->setObjectName(QStringLiteral("lblStatus"));
    recordCaption->setGeometry(twipsRect(statusLeft + 1860, top + 120, 1455, 255));
    controls.txtRecordNo = new QLineEdit(form);
    controls.txtRecordNo->setObjectName(QStringLiteral("txtRecordNo"));
    // The operator cannot type here, but a read-only box still takes the focus and so can have a
    // place in the tab order.
    controls.txtRecordNo->setReadOnly(true);
    controls.txtRecordNo->setGeometry(twipsRect(statusLeft + 1860, top + 400, 1455, 315));
    for (QLabel* label : {statusCaption, controls.lblSearchStatus, recordCaption}) {
        label->setFont(captionFont());
        // Mouse events over these captions go to whatever lies beneath them. The record number box
        // is left out and keeps its own.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}
}  // namespace

LabelButton* RecordScreenControls::labelButton(const char* labelName) const
{
    // Matches on the object name of the label inside each button, not on the button's own name or
    // its caption.
    for (LabelButton* button : buttons->buttons()) {
        if (button->label()->objectName() == QLatin1String(labelName))
            return button;
    }
    return nullptr;
}

RecordScreenControls RecordScreenLayout::build(QWidget* form, const RecordScreenDesign& design)
{
    RecordScreenControls controls;
    // Made before the buttons, because placeLabelButtons() adds each one to it as it is created.
    controls.buttons = new LabelButtonGroup(form);
    shapeForm(form, design);

    auto* band = new ShapeWidget(ShapeWidget::Kind::Rectangle, form);
    band->setObjectName(QLatin1String(design.bandName));
    band->setFillColor(Theme::Band);
    band->setBorderWidth(0);
    band->setGeometry(twipsRect(0, 0, design.width, design.bandHeight));
    // Sent below its siblings, so the band stays behind the controls that share its area.
    band->lower();

    ShapeWidget* border = ShapeWidget::addWindowFrame(form, "shpBorder");
    placeLabelButtons(form, design, controls.buttons);
    const int bottomTop = design.buttonsTop + BottomRowOffset;
    placeSearchFrame(form, bottomTop, controls);
    placeStatusBox(form, design, bottomTop, controls);
    // Over everything placed after it, so that no control covers the frame.
    border->raise();
    return controls;
}
