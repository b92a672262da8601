#include "frmmgraph.h"

#include "activelabel.h"
#include "fonts.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "programwindow.h"
#include "shapewidget.h"
#include "theme.h"
#include "twipsrect.h"
#include "windowdraghandler.h"

namespace {
constexpr qreal CaptionPointSize = 13.5;
constexpr LabelButtonDesign BackDesign{"lblBack", "Back", "shpBack", ShapeWidget::Kind::RoundedRectangle, 1215, 495,
                                       Theme::Outline};
constexpr QPoint BackTopLeft(360, 6000);
}  // namespace

frmMGraph::frmMGraph(std::function<void()> showMenu, QWidget* parent)
    : QWidget(parent, ProgramWindow::Borderless), m_showMenu(std::move(showMenu))
{
    setObjectName(QStringLiteral("frmMGraph"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Kelmora DB"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsSize(FormWidth, FormHeight));
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::WindowBackground);
    setPalette(background);
    setAutoFillBackground(true);

    m_back = new LabelButton(this, BackDesign, BackTopLeft);
    m_back->label()->setFont(Fonts::sansSerif(CaptionPointSize, true));
    m_buttons = new LabelButtonGroup(this);
    m_buttons->add(m_back);

    ShapeWidget::addWindowFrame(this, "Shape1");

    m_dragHandler = new WindowDragHandler(this, WindowDragger::Precision::WholeNumber16);
    connect(m_dragHandler, &WindowDragHandler::backgroundMouseMoved, this, &frmMGraph::Form_MouseMove);
    connect(m_back, &LabelButton::clicked, this, &frmMGraph::lblBack_Click);
}

void frmMGraph::lblBack_Click()
{
    if (m_showMenu)
        m_showMenu();
    close();
}

void frmMGraph::Form_MouseMove()
{
    m_buttons->putOut();
}
