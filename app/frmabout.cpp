/*
 * Builds the fixed-size About dialog from twips positions and makes its web address react to the
 * mouse. The address turns to the hover colour when its label reports a move, and a move over the
 * dialog itself turns it back to black, so the two handlers only work as a pair. The picture and
 * the text labels let the mouse through to keep that working. A click opens the address as the
 * settings give it at that moment.
 */
#include "frmabout.h"

#include "activelabel.h"
#include "fonts.h"
#include "kelmoraversion.h"
#include "pictures.h"
#include "programwindow.h"
#include "settings.h"
#include "theme.h"
#include "twipsrect.h"
#include "weblink.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr QRect ImageRect(735, 120, 2400, 675);
constexpr QRect LinkRect(60, 915, 3750, 405);
constexpr QRect ProgrammerRect(120, 1410, 3630, 285);
constexpr QRect NoticeRect(120, 1785, 3630, 1140);
constexpr qreal LinkPointSize = 13.5;
constexpr qreal SmallestLinkPointSize = 8;

QRect pixels(const QRect& twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// A long address is shown smaller rather than cut off.
QFont linkFont(const QString& address, int width)
{
    // Half a point goes at a time, from 13.5 down to 8, so at most eleven steps; an address still
    // too wide at 8 points keeps that size.
    QFont font = Fonts::sansSerif(LinkPointSize, true);
    while (font.pointSizeF() > SmallestLinkPointSize && QFontMetrics(font).horizontalAdvance(address) > width)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

QLabel* textLabel(const char* name, const char* text, const QRect& twips, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(pixels(twips));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
}  // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, ProgramWindow::FixedDialog)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QLatin1String(Caption));
    setToolTip(QStringLiteral("Kelmora DB %1").arg(QLatin1String(KelmoraVersion::Text)));
    setFixedSize(twipsSize(FormWidth, FormHeight));
    setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    QPalette white = palette();
    white.setColor(QPalette::Window, Theme::White);
    setPalette(white);
    setAutoFillBackground(true);
    // Without tracking, Qt reports moves only while a button is held, and the link would keep its
    // hover colour after the mouse left it.
    setMouseTracking(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(pixels(ImageRect));
    // The banner is drawn for the label's size, so the geometry must be set first; the link's font
    // below depends on its label's width likewise.
    Image1->setPixmap(Pictures::makerBanner(Image1->size()));
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    const QString address = AppSettings::webAddress();
    Label1 = new ActiveLabel(address, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(pixels(LinkRect));
    Label1->setFont(linkFont(address, Label1->width()));
    Label1->setAlignment(Qt::AlignCenter);

    Label2 = textLabel("Label2", ProgrammerLine, ProgrammerRect, this);
    Label3 = textLabel("Label3", Notice, NoticeRect, this);

    connect(Label1, &ActiveLabel::mouseMoved, this, &frmAbout::Label1_MouseMove);
    connect(Label1, &ActiveLabel::clicked, this, &frmAbout::Label1_Click);
}

void frmAbout::mouseMoveEvent(QMouseEvent* event)
{
    Label1->setTextColor(Theme::Black);
    QDialog::mouseMoveEvent(event);
}

void frmAbout::Label1_MouseMove()
{
    Label1->setTextColor(Theme::LinkHover);
}

void frmAbout::Label1_Click()
{
    WebLink::open(AppSettings::webAddress());
}
