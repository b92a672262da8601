/*
 * Builds the main menu from one table of entries and carries out what the mouse does on it. The
 * constructor lays out the band, the entries and the link; from then on signals drive everything.
 * Movement over a label slides that entry out, and movement over the background puts all of them
 * back. A click leaves the menu in one of three ways: closed for a record screen, which later
 * builds a fresh menu; hidden behind a window that shows it again; or left standing under a
 * dialog. Closing it ends the program unless closeForScreen has set its flag first.
 */
#include "frmmain.h"

#include "activelabel.h"
#include "fonts.h"
#include "frmabout.h"
#include "frmdaybook.h"
#include "frmmgraph.h"
#include "frmpassword.h"
#include "frmpricelist.h"
#include "messageseam.h"
#include "pictures.h"
#include "programexit.h"
#include "programwindow.h"
#include "screenlauncher.h"
#include "settings.h"
#include "shapewidget.h"
#include "theme.h"
#include "twipsrect.h"
#include "weblink.h"
#include "windowdraghandler.h"
#include "windowloss.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>

namespace {
// Sizes of an entry's four controls, in twips.
constexpr int EntryLabelWidth = 2295;
constexpr int EntryLabelHeight = 495;
constexpr int StillWidth = 2295;
constexpr int MovingWidth = 2655;
constexpr int ShapeHeight = 615;
// Wide enough for every description to take two lines in the menu's
// font, and no wider than the slid-out shape behind it.
constexpr int DescriptionWidth = 2040;
constexpr int DescriptionHeight = 495;
constexpr qreal EntryPointSize = 9.75;

// The band across the top with its title and picture.
constexpr int BandHeight = 1200;
constexpr QRect TitleRect(600, 180, 5700, 900);
constexpr qreal TitlePointSize = 36;
constexpr QRect BandPictureRect(7140, 120, 960, 960);

// The lower right corner: a picture above the web address.
constexpr QRect GlobeRect(6390, 3945, 540, 540);
constexpr QRect LinkRect(5160, 4545, 3000, 285);

// Unpacks a rectangle given in twips, so that the constants above can be written as one value
// each.
QRect pixels(const QRect& twips)
{
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// The geometry is set before drawing because draw is given the label's size in pixels. The parent
// owns the label, and mouse events pass through it to whatever lies beneath.
QLabel* pictureLabel(const char* name, const QRect& twips, QPixmap (*draw)(QSize), QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(pixels(twips));
    label->setPixmap(draw(label->size()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
}  // namespace

// The fixed design of one entry, with positions in twips. The name strings become object names,
// and click is connected directly to the label's signal.
struct frmMain::Entry {
    const char* labelName;
    const char* caption;
    const char* stillName;
    const char* movingName;
    int restLeft;  // the moving shape's left edge at rest and slid out
    int outLeft;
    const char* descriptionName;
    const char* description;
    int stillLeft;
    int top;  // of the still and the moving shape
    int descriptionLeft;
    int descriptionTop;
    void (frmMain::*click)();
};

// The table is static, so the pointers to its rows kept in m_entries stay valid. In the left
// column a still shape spans 600 to 2895 and the moving one rests at 600 to 3255, leaving 360
// twips in sight. Slid out it spans 2400 to 5055, which holds the description at 3000 to 5040. The
// right column mirrors this, its shapes resting 360 twips out on the left.
std::span<const frmMain::Entry> frmMain::entries()
{
    // Left column: the moving shapes slide right; right column: left.
    static constexpr Entry table[] = {
        {"lblCustomer", "Customer ", "shpStillCustomer", "shpMovCustomer", 600, 2400, "lblMovCust",
         "All Customers Info can be Entered and Quered here.  ", 600, 1590, 3000, 1680,
         &frmMain::lblCustomer_Click},
        {"lblEmployee", "Employee", "shpStillEmployee", "shpMovEmployee", 600, 2400, "lblMovEmp",
         "All Employees Info can be Entered and Quered here.  ", 600, 2400, 3000, 2520,
         &frmMain::lblEmployee_Click},
        {"lblExpend", "Expenditure", "shpStillExpend", "shpMovExpend", 600, 2400, "lblMovExpend",
         "All Expenditure Info can be Entered and Quered here.  ", 600, 3255, 3000, 3360,
         &frmMain::lblExpend_Click},
        {"lblAbout", "About", "shpStillAbout", "shpMovAbout", 600, 2400, "lblMovAbout",
         "Gee What will Happen If I click this Button !", 600, 4080, 3000, 4200, &frmMain::lblAbout_Click},
        {"lblMreport", "P Rerpot", "shpStillYreport", "shpMovMreport", 5160, 3360, "lblMovMreport",
         "Graphical Performance Report Here.   ", 5520, 1560, 3600, 1680, &frmMain::lblMreport_Click},
        {"lblPassword", "Password", "shpStillPassword", "shpMovPassword", 5160, 3360, "lblMovPassword",
         "You can change Admin Password Here.", 5520, 2400, 3600, 2520, &frmMain::lblPassword_Click},
        {"lblExit", "Exit", "shpStillExit", "shpMovExit", 5160, 3360, "lblMovExit", "Good Bye! Have a Nice Day.",
         5520, 3240, 3600, 3360, &frmMain::lblExit_Click},
        // Below the others, so that every entry above keeps its place.
        {"lblDayBook", "Day Book", "shpStillDayBook", "shpMovDayBook", 600, 2400, "lblMovDayBook",
         "The day's orders, payments and takings here.", 600, 4905, 3000, 5025, &frmMain::lblDayBook_Click},
        // Beside the day book, in the right column's row below the link.
        {"lblPriceList", "Price List", "shpStillPriceList", "shpMovPriceList", 5160, 3360, "lblMovPriceList",
         "The Price of every Garment can be Set here.", 5520, 4905, 3600, 5025, &frmMain::lblPriceList_Click},
    };
    return table;
}

frmMain::frmMain(QWidget* parent) : QWidget(parent, ProgramWindow::Borderless)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Kelmora DB"));
    // Nothing else owns a menu made by showFresh, so closing it has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    WindowLoss::watch(this);
    // The size must be fixed before the background is drawn, as the picture is made for size().
    setFixedSize(twipsSize(FormWidth, FormHeight));
    setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));

    QPalette background = palette();
    background.setBrush(QPalette::Window, QBrush(Theme::WindowBackground, Pictures::menuBackground(size())));
    setPalette(background);
    setAutoFillBackground(true);

    // Created back to front: band and title, then the moving shapes behind
    // the still ones, the descriptions in front of the moving shapes, the
    // entry labels in front of all, the link and the frame last.
    buildDecorations();
    buildEntries();
    buildLink();

    ShapeWidget::addWindowFrame(this, "Shape2");

    // Labels report only movement over themselves; this handler's signal is what tells the menu
    // that the mouse is back on the background.
    m_dragHandler = new WindowDragHandler(this, WindowDragger::Precision::WholeNumber16);
    connect(m_dragHandler, &WindowDragHandler::backgroundMouseMoved, this, &frmMain::FormMouseMove);
}

void frmMain::buildDecorations()
{
    auto* band = new ShapeWidget(ShapeWidget::Kind::Rectangle, this);
    band->setObjectName(QStringLiteral("Shape1"));
    band->setGeometry(twipsRect(0, 0, FormWidth, BandHeight));
    band->setFillColor(Theme::Band);
    band->setBorderWidth(0);

    auto* edge = new ShapeWidget(ShapeWidget::Kind::Rectangle, this);
    edge->setObjectName(QStringLiteral("Line1"));
    edge->setGeometry(0, band->geometry().bottom() + 1 - Theme::ShapeBorderWidth, width(),
                      Theme::ShapeBorderWidth);
    edge->setFillColor(Theme::Outline);
    edge->setBorderWidth(0);

    Label1 = new QLabel(QStringLiteral("Kelmora DB"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(pixels(TitleRect));
    Label1->setFont(Fonts::serif(TitlePointSize, true));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(Label1, Theme::Black);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    pictureLabel("Image1", BandPictureRect, &Pictures::bandPicture, this);
}

// Works in four passes because Qt stacks later siblings above earlier ones. A single pass would
// put one entry's moving shape in front of the still shapes and descriptions made before it.
void frmMain::buildEntries()
{
    const auto makeShape = [this](const char* name, const QColor& fill, const QColor& border) {
        auto* shape = new ShapeWidget(ShapeWidget::Kind::RoundedRectangle, this);
        shape->setObjectName(QString::fromLatin1(name));
        shape->setFillColor(fill);
        shape->setBorderColor(border);
        shape->setBorderWidth(Theme::ShapeBorderWidth);
        return shape;
    };

    for (const Entry& entry : entries()) {
        ShapeWidget* moving = makeShape(entry.movingName, Theme::SlidingShape, Theme::Band);
        moving->setGeometry(twipsRect(entry.restLeft, entry.top, MovingWidth, ShapeHeight));
        // The other three controls are filled in by the passes below. The vector grows only in
        // this loop, so the later passes may hold references into it.
        m_entries.push_back({&entry, nullptr, nullptr, moving, nullptr});
    }
    for (EntryControls& controls : m_entries) {
        const Entry& entry = *controls.design;
        controls.still = makeShape(entry.stillName, Theme::Band, Theme::Outline);
        controls.still->setGeometry(twipsRect(entry.stillLeft, entry.top, StillWidth, ShapeHeight));
    }
    for (EntryControls& controls : m_entries) {
        const Entry& entry = *controls.design;
        auto* description = new QLabel(QString::fromUtf8(entry.description), this);
        description->setObjectName(QString::fromLatin1(entry.descriptionName));
        description->setGeometry(
            twipsRect(entry.descriptionLeft, entry.descriptionTop, DescriptionWidth, DescriptionHeight));
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextColor(description, Theme::Black);
        description->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Stays hidden until EntryMouseMove shows it.
        description->hide();
        controls.description = description;
    }
    // Centres the label in the height of its shape: (615 - 495) / 2 = 60, so the label of a shape
    // at 1590 starts at 1650.
    const int labelInset = (ShapeHeight - EntryLabelHeight) / 2;
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        EntryControls& controls = m_entries[index];
        const Entry& entry = *controls.design;
        auto* label = new ActiveLabel(QString::fromUtf8(entry.caption), this);
        label->setObjectName(QString::fromLatin1(entry.labelName));
        label->setGeometry(twipsRect(entry.stillLeft, entry.top + labelInset, EntryLabelWidth, EntryLabelHeight));
        label->setFont(Fonts::sansSerif(EntryPointSize, true));
        label->setAlignment(Qt::AlignCenter);
        label->setTextColor(Theme::Black);
        controls.label = label;
        // Captures the index and looks the element up when the signal comes. EntryMouseMove must
        // be given the element itself, not a copy, because it compares addresses.
        connect(label, &ActiveLabel::mouseMoved, this, [this, index] { EntryMouseMove(m_entries[index]); });
        connect(label, &ActiveLabel::clicked, this, entry.click);
    }
}

void frmMain::buildLink()
{
    pictureLabel("Image2", GlobeRect, &Pictures::globe, this);

    lblWWW = new ActiveLabel(AppSettings::webAddress(), this);
    lblWWW->setObjectName(QStringLiteral("lblWWW"));
    lblWWW->setGeometry(pixels(LinkRect));
    QFont bold = font();
    bold.setBold(true);
    lblWWW->setFont(bold);
    lblWWW->setAlignment(Qt::AlignCenter);
    // This only sets the hover colour; FormMouseMove sets it back to black.
    connect(lblWWW, &ActiveLabel::mouseMoved, this, &frmMain::lblWWW_MouseMove);
    connect(lblWWW, &ActiveLabel::clicked, this, &frmMain::lblWWW_Click);
}

// The returned pointer carries no ownership, as the menu deletes itself on closing. Callers that
// pass this on as a function without a result simply drop the pointer.
frmMain* frmMain::showFresh()
{
    auto* menu = new frmMain;
    ProgramWindow::centre(menu);
    menu->show();
    return menu;
}

// The moving shape's position serves as the entry's state, so no separate flag is kept. The entry
// must be an element of m_entries. Going from Customer to Employee, Employee's shape moves from
// 600 to 2400 and Customer's returns from 2400 to 600, even if the mouse never touched the
// background between them.
void frmMain::EntryMouseMove(const EntryControls& entry)
{
    // Already slid out: the mouse only moved within the label.
    if (entry.moving->left() != entry.design->restLeft)
        return;
    entry.moving->setLeft(entry.design->outLeft);
    // One pass shows this entry's description and hides all the others.
    for (const EntryControls& other : m_entries)
        other.description->setVisible(&other == &entry);
    for (const EntryControls& other : m_entries) {
        if (&other != &entry && other.moving->left() != other.design->restLeft)
            other.moving->setLeft(other.design->restLeft);
    }
}

// Returns the whole menu to rest. It runs on each reported background movement, so shapes already
// at rest are not moved again.
void frmMain::FormMouseMove()
{
    for (const EntryControls& entry : m_entries)
        entry.description->hide();
    lblWWW->setTextColor(Theme::Black);
    for (const EntryControls& entry : m_entries) {
        if (entry.moving->left() != entry.design->restLeft)
            entry.moving->setLeft(entry.design->restLeft);
    }
}

void frmMain::lblWWW_MouseMove()
{
    lblWWW->setTextColor(Theme::LinkHover);
}

void frmMain::lblWWW_Click()
{
    WebLink::open(AppSettings::webAddress());
}

// The screen is opened before the menu closes, so that a window stays visible throughout; the
// program ends once none is. Back gets showFresh rather than this menu, which will be deleted by
// then. The two handlers below work the same way.
void frmMain::lblCustomer_Click()
{
    openCustomerScreen(&frmMain::showFresh);
    closeForScreen();
}

void frmMain::lblEmployee_Click()
{
    openEmployeeScreen(&frmMain::showFresh);
    closeForScreen();
}

void frmMain::lblExpend_Click()
{
    openExpenditureScreen(&frmMain::showFresh);
    closeForScreen();
}

void frmMain::lblAbout_Click()
{
    frmAbout about(this);
    MessageSeam::execDialog(about);
}

// The menu is only hidden, so it keeps its state and gets no close event. The QPointer turns null
// if the menu is destroyed first, and the callback then does nothing.
void frmMain::lblMreport_Click()
{
    auto* graph = new frmMGraph([menu = QPointer<frmMain>(this)] {
        if (menu)
            menu->show();
    });
    ProgramWindow::centre(graph, screen());
    graph->show();
    hide();
}

void frmMain::lblPassword_Click()
{
    // A dialog left open (its OK failed) is brought to the front rather
    // than joined by a second one.
    if (!m_passwordDialog) {
        // The member is a QPointer as well: it clears itself when the dialog is deleted, and the
        // next click then builds a new one.
        m_passwordDialog = new frmPassword([menu = QPointer<frmMain>(this)] {
            if (menu)
                menu->show();
        });
        ProgramWindow::centre(m_passwordDialog, screen());
    }
    m_passwordDialog->show();
    m_passwordDialog->raise();
    m_passwordDialog->activateWindow();
    hide();
}

// Hides the menu as the graph does, and gives the book openOrderScreen to reach its orders. The
// book is centred on the menu by subtracting half its own size: a menu centred at (700, 500) and a
// book whose centre is (400, 300) put its corner at (300, 200).
void frmMain::lblDayBook_Click()
{
    auto* book = new frmDayBook(
        [menu = QPointer<frmMain>(this)] {
            if (menu)
                menu->show();
        },
        openOrderScreen);
    book->Load();
    // Where the menu stood, which it hides.
    book->move(frameGeometry().center() - book->rect().center());
    book->show();
    hide();
}

void frmMain::lblPriceList_Click()
{
    // Over the menu, as About: the prices are set and the menu is there again.
    frmPriceList prices(this);
    // When loading fails, the dialog is never shown and the menu simply stays.
    if (prices.Load())
        MessageSeam::execDialog(prices);
}

void frmMain::lblExit_Click()
{
    ProgramExit::now();
}

// The flag has to be set first, because close() calls closeEvent before it returns. The deletion
// itself waits for the event loop, so the click handler can still finish.
void frmMain::closeForScreen()
{
    m_closingForScreen = true;
    close();
}

// Hiding does not come through here, so only a real close can end the program.
void frmMain::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!m_closingForScreen)
        ProgramExit::now();
}
