#include "recordscreen.h"

#include "activelabel.h"
#include "boxtext.h"
#include "commandbutton.h"
#include "fonts.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "messageseam.h"
#include "programexit.h"
#include "programwindow.h"
#include "recordscreenbuttons.h"
#include "settings.h"
#include "shapewidget.h"
#include "theme.h"
#include "twipsrect.h"
#include "windowdraghandler.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <utility>

namespace {
// The common controls' places, in twips, from the window's edges and from
// the top of the upper button row.
constexpr int EdgeMargin = 240;
constexpr int ButtonGap = 300;
constexpr int RowGap = 480;
constexpr int BottomRowOffset = 1020;
constexpr int BottomBoxWidth = 3480;
constexpr int BottomBoxHeight = 840;
constexpr int CommandWidth = 1455;
constexpr int CommandHeight = 375;

// Which label goes where: upper row, lower row, and the two at the ends.
constexpr const char* UpperRow[] = {"lblAdd", "lblUpdate", "lblDelete", "lblReport"};
constexpr const char* LowerRow[] = {"lblFirst", "lblPrevious", "lblNext", "lblLast"};

QFont captionFont()
{
    return Fonts::sansSerif(Fonts::DefaultPointSize, true);
}

DataError overflowError()
{
    return DataError{ErrorNumber::Overflow, QStringLiteral("Overflow")};
}
}  // namespace

RecordScreen::RecordScreen(const RecordScreenDesign& design, std::function<void()> showFreshMenu, QWidget* parent)
    : QWidget(parent, ProgramWindow::Borderless),
      m_design(design),
      m_showFreshMenu(std::move(showFreshMenu)),
      m_dragHandler(new WindowDragHandler(this, WindowDragger::Precision::Single)),
      m_buttons(new LabelButtonGroup(this))
{
    setObjectName(QLatin1String(design.formName));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QString::fromUtf8(design.caption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsSize(design.width, design.height));
    move(Twips::toPixels(design.position.x()), Twips::toPixels(design.position.y()));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::WindowBackground);
    setPalette(palette);
    setMouseTracking(true);

    buildCommonControls(design);
    connectLabelButtons();
    connect(m_dragHandler, &WindowDragHandler::backgroundMouseMoved, m_buttons, &LabelButtonGroup::putOut);
}

RecordScreen::~RecordScreen()
{
    m_recordSet.close();
    m_connection.close();
}

void RecordScreen::buildCommonControls(const RecordScreenDesign& design)
{
    auto* band = new ShapeWidget(ShapeWidget::Kind::Rectangle, this);
    band->setObjectName(QLatin1String(design.bandName));
    band->setFillColor(Theme::Band);
    band->setBorderWidth(0);
    band->setGeometry(TwipsRect(0, 0, design.width, design.bandHeight));
    band->lower();

    ShapeWidget* border = ShapeWidget::addWindowFrame(this, "shpBorder");

    // Four buttons in each row, centred between Back and Exit.
    const LabelButtonDesign* sample = RecordScreenButtons::design(u"lblAdd");
    const int rowWidth = 4 * sample->width + 3 * ButtonGap;
    const int rowLeft = (design.width - rowWidth) / 2;
    auto place = [&](const char* labelName, int left, int top) {
        auto* button = new LabelButton(this, *RecordScreenButtons::design(QString::fromLatin1(labelName)), QPoint(left, top));
        m_buttons->add(button);
    };
    for (int i = 0; i < 4; ++i) {
        place(UpperRow[i], rowLeft + i * (sample->width + ButtonGap), design.buttonsTop);
        place(LowerRow[i], rowLeft + i * (sample->width + ButtonGap), design.buttonsTop + RowGap);
    }
    const LabelButtonDesign* back = RecordScreenButtons::design(u"lblBack");
    place("lblBack", EdgeMargin, design.buttonsTop + RowGap / 2);
    place("lblExit", design.width - EdgeMargin - back->width, design.buttonsTop + RowGap / 2);

    const int bottomTop = design.buttonsTop + BottomRowOffset;
    framSearch = new QGroupBox(QStringLiteral("Search"), this);
    framSearch->setObjectName(QStringLiteral("framSearch"));
    framSearch->setFont(captionFont());
    framSearch->setGeometry(TwipsRect(EdgeMargin, bottomTop, BottomBoxWidth, BottomBoxHeight));
    cmdCriteria = new QPushButton(QStringLiteral("&Criteria"), framSearch);
    cmdCriteria->setObjectName(QStringLiteral("cmdCriteria"));
    cmdCriteria->setGeometry(TwipsRect(180, 330, CommandWidth, CommandHeight));
    cmdNormalize = new QPushButton(QStringLiteral("&Normalize"), framSearch);
    cmdNormalize->setObjectName(QStringLiteral("cmdNormalize"));
    cmdNormalize->setGeometry(TwipsRect(1845, 330, CommandWidth, CommandHeight));
    for (QPushButton* button : {cmdCriteria, cmdNormalize}) {
        button->setFont(captionFont());
        button->setAutoDefault(false);
        PressOnEnter(button);
    }

    const int statusLeft = design.width - EdgeMargin - BottomBoxWidth;
    auto* statusBox = new ShapeWidget(ShapeWidget::Kind::Rectangle, this);
    statusBox->setObjectName(QStringLiteral("Shape12"));
    statusBox->setBorderColor(Theme::Outline);
    statusBox->setBorderWidth(Theme::StatusBoxBorderWidth);
    statusBox->setGeometry(TwipsRect(statusLeft, bottomTop + 60, BottomBoxWidth, BottomBoxHeight - 60));

    auto* statusCaption = new QLabel(QStringLiteral("Status:"), this);
    statusCaption->setObjectName(QStringLiteral("Label2"));
    statusCaption->setGeometry(TwipsRect(statusLeft + 120, bottomTop + 120, 1500, 255));
    lblSearchStatus = new QLabel(this);
    lblSearchStatus->setObjectName(QStringLiteral("lblSearchStatus"));
    lblSearchStatus->setGeometry(TwipsRect(statusLeft + 120, bottomTop + 420, 1500, 255));
    auto* recordCaption = new QLabel(QStringLiteral("Record No."), this);
    recordCaption->setObjectName(QStringLiteral("lblStatus"));
    recordCaption->setGeometry(TwipsRect(statusLeft + 1860, bottomTop + 120, 1455, 255));
    txtRecordNo = new QLineEdit(this);
    txtRecordNo->setObjectName(QStringLiteral("txtRecordNo"));
    txtRecordNo->setReadOnly(true);
    txtRecordNo->setGeometry(TwipsRect(statusLeft + 1860, bottomTop + 400, 1455, 315));
    for (QLabel* label : {statusCaption, lblSearchStatus, recordCaption}) {
        label->setFont(captionFont());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    border->raise();
}

LabelButton* RecordScreen::labelButton(const char* labelName) const
{
    for (LabelButton* button : m_buttons->buttons()) {
        if (button->label()->objectName() == QLatin1String(labelName))
            return button;
    }
    return nullptr;
}

void RecordScreen::connectLabelButtons()
{
    const std::pair<const char*, void (RecordScreen::*)()> actions[] = {
        {"lblAdd", &RecordScreen::Add},       {"lblUpdate", &RecordScreen::Update},
        {"lblDelete", &RecordScreen::Delete}, {"lblReport", &RecordScreen::Report},
        {"lblFirst", &RecordScreen::First},   {"lblPrevious", &RecordScreen::Previous},
        {"lblNext", &RecordScreen::Next},     {"lblLast", &RecordScreen::Last},
        {"lblBack", &RecordScreen::Back},     {"lblExit", &RecordScreen::Exit},
    };
    for (const auto& [labelName, action] : actions) {
        // Lighting under the mouse is the group's; only the clicks are wired here.
        connect(labelButton(labelName), &LabelButton::clicked, this, action);
    }
    connect(cmdCriteria, &QPushButton::clicked, this, &RecordScreen::Criteria);
    connect(cmdNormalize, &QPushButton::clicked, this, &RecordScreen::Normalize);
}

bool RecordScreen::Load()
{
    ClearStateOnLoad();
    InvalidInput = false;
    AddMode = false;
    Filtered = false;
    TotalRecords = 0;
    CurrentRecord = 0;
    m_rowBegun = false;
    m_openingFocus = focusWidget();
    m_countPending = false;
    // Whatever waits for the rows still being read shows the busy cursor.
    m_recordSet.setWaitNotice([](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    Outcome opened = m_connection.open(AppSettings::connection());
    if (opened.ok())
        opened = m_recordSet.open(QLatin1String(m_design.statement), m_connection);
    if (!opened.ok()) {
        MessageSeam::showError(this, opened.error());
        ProgramExit::now();
        return false;
    }
    if (m_recordSet.loading())
        m_recordSet.whenLoaded(this, [this] { RowsLoaded(); });
    First();
    setStatus(NormalStatus);
    return true;
}

// The rest of the rows are in: the row shown gets its count. A read that
// failed ends the program, as a failing Load does.
void RecordScreen::RowsLoaded()
{
    if (const Outcome loaded = m_recordSet.waitForLoad(); !loaded.ok()) {
        MessageSeam::showError(this, loaded.error());
        ProgramExit::now();
        return;
    }
    if (!std::exchange(m_countPending, false))
        return;
    if (const Outcome counted = CountRecords(); !counted.ok()) {
        reportFailure(counted);
        return;
    }
    BoxText::show(txtRecordNo, QString::number(m_countedRecord) + QLatin1Char('/') + QString::number(TotalRecords));
}

void RecordScreen::closeEvent(QCloseEvent* event)
{
    m_recordSet.close();
    m_connection.close();
    QWidget::closeEvent(event);
    // Closed other than by Back, nothing is left to return to.
    if (!m_closingForMenu)
        ProgramExit::now();
}

void RecordScreen::reportFailure(const Outcome& outcome)
{
    if (!outcome.ok())
        MessageSeam::showError(this, outcome.error());
}

void RecordScreen::setStatus(const char* status)
{
    lblSearchStatus->setText(QLatin1String(status));
}

Outcome RecordScreen::changeCurrentRecord(qint32 delta)
{
    qint32 changed = 0;
    if (__builtin_add_overflow(CurrentRecord, delta, &changed))
        return overflowError();
    CurrentRecord = changed;
    return {};
}

Outcome RecordScreen::setCurrentRecord(qint64 number)
{
    if (number > std::numeric_limits<qint32>::max())
        return overflowError();
    CurrentRecord = qint32(number);
    return {};
}

QWidget* RecordScreen::FirstBox()
{
    return m_openingFocus;
}

Outcome RecordScreen::ShowRecord()
{
    if (m_recordSet.bof() || m_recordSet.eof())
        return {};
    // Once the boxes show a stored row, an add not yet begun is over: the
    // next Update stores that row's changes and begins no new one.
    AddMode = false;
    if (const Outcome shown = ShowRecordFields(); !shown.ok())
        return shown;
    // While the rows are still read the count is not known: the row is
    // shown at once, its number once every row is in.
    m_countPending = m_recordSet.loading();
    m_countedRecord = CurrentRecord;
    if (m_countPending)
        return {};
    if (const Outcome counted = CountRecords(); !counted.ok())
        return counted;
    BoxText::show(txtRecordNo, QString::number(CurrentRecord) + QLatin1Char('/') + QString::number(TotalRecords));
    return {};
}

// The record set knows how many rows it shows without moving; moving to the
// last row and back would also drop an edit the save could not store.
Outcome RecordScreen::CountRecords()
{
    const qint64 count = m_recordSet.recordCount();
    if (count > std::numeric_limits<qint32>::max())
        return overflowError();
    TotalRecords = qint32(count);
    return {};
}

void RecordScreen::First()
{
    reportFailure(doFirst());
}

// Beyond either end the record number names the place: 0 before the first
// row, one past the count after the last. Counting the steps alone would go
// wrong where a move threw a begun row away.
Outcome RecordScreen::settleAtEnds()
{
    if (m_recordSet.bof()) {
        CurrentRecord = 0;
        return {};
    }
    if (m_recordSet.eof())
        return setCurrentRecord(m_recordSet.recordCount() + 1);
    return {};
}

// Every move ends here. A move from a begun row throws the row away; when it
// shows no other row, the boxes still hold the new entry, so the add goes on
// and the next Update begins a row for it again.
Outcome RecordScreen::finishMove(bool leftBegunRow)
{
    if (const Outcome settled = settleAtEnds(); !settled.ok())
        return settled;
    if (leftBegunRow && (m_recordSet.bof() || m_recordSet.eof()))
        AddMode = true;
    return ShowRecord();
}

Outcome RecordScreen::doFirst()
{
    const bool leftBegunRow = std::exchange(m_rowBegun, false);
    if (!m_recordSet.bof()) {
        if (const Outcome moved = m_recordSet.moveFirst(); !moved.ok())
            return moved;
        CurrentRecord = 1;
    }
    return finishMove(leftBegunRow);
}

void RecordScreen::Last()
{
    reportFailure(doLast());
}

Outcome RecordScreen::doLast()
{
    const bool leftBegunRow = std::exchange(m_rowBegun, false);
    if (!m_recordSet.eof()) {
        // A row shown while the rows were still read has no count yet.
        if (m_countPending) {
            if (const Outcome counted = CountRecords(); !counted.ok())
                return counted;
        }
        CurrentRecord = TotalRecords;
        if (const Outcome moved = m_recordSet.moveLast(); !moved.ok())
            return moved;
    }
    return finishMove(leftBegunRow);
}

void RecordScreen::Next()
{
    reportFailure(doStep(+1));
}

void RecordScreen::Previous()
{
    reportFailure(doStep(-1));
}

// Next (+1) and its mirror image Previous (-1). From beyond the end it steps
// off, the first step back onto the end row, a second onto its neighbour.
Outcome RecordScreen::doStep(qint32 direction)
{
    if (m_recordSet.bof() && m_recordSet.eof()) {
        MessageSeam::show(this, QLatin1String(NoRecordsMessage));
        Add();
        AddMode = true;
        return {};
    }
    const bool leftBegunRow = std::exchange(m_rowBegun, false);
    const auto move = [this, direction] {
        return direction > 0 ? m_recordSet.moveNext() : m_recordSet.movePrevious();
    };
    const auto beforeStart = [this, direction] { return direction > 0 ? m_recordSet.bof() : m_recordSet.eof(); };
    const auto pastEnd = [this, direction] { return direction > 0 ? m_recordSet.eof() : m_recordSet.bof(); };
    if (beforeStart()) {
        if (const Outcome moved = move(); !moved.ok())
            return moved;
        if (const Outcome counted = changeCurrentRecord(direction); !counted.ok())
            return counted;
    }
    if (!pastEnd()) {
        if (const Outcome counted = changeCurrentRecord(direction); !counted.ok())
            return counted;
        if (const Outcome moved = move(); !moved.ok())
            return moved;
    }
    return finishMove(leftBegunRow);
}

// Each step Add runs reports its own failure; Add itself cannot fail. The add
// is set pending last, since showing the last row ends any add. The operator
// types the new entry next, from the first box on.
void RecordScreen::Add()
{
    if (Filtered)
        Normalize();
    Last();
    SetAddDefaults();
    AddMode = true;
    if (QWidget* first = FirstBox())
        first->setFocus(Qt::OtherFocusReason);
}

void RecordScreen::Update()
{
    reportFailure(doUpdate());
}

// The begun row is the last of the set, wherever the cursor stood when the
// add began, and is numbered so. A save that stores nothing, refused by a
// test or by the database, leaves every box as the operator typed it.
Outcome RecordScreen::doUpdate()
{
    if (AddMode) {
        if (const Outcome begun = m_recordSet.addNew(); !begun.ok())
            return begun;
        m_rowBegun = true;
        AddMode = false;
        if (const Outcome counted = setCurrentRecord(m_recordSet.recordCount()); !counted.ok())
            return counted;
    }
    const bool stored = SaveRecord();
    if (InvalidInput) {
        InvalidInput = false;
        return {};
    }
    if (!stored)
        return {};
    m_rowBegun = false;
    return ShowRecord();
}

bool RecordScreen::SaveRecord()
{
    if (const std::optional<QString> rejection = FirstRejectedEntry()) {
        MessageSeam::show(this, *rejection);
        InvalidInput = true;
        return false;
    }
    Outcome stored = WriteRecordFields();
    if (stored.ok())
        stored = m_recordSet.update();
    if (!stored.ok()) {
        MessageSeam::showPlainError(this, stored.error());
        return false;
    }
    // Back and forth, so that the stored row is current and shows what the
    // database gave it (a new row's key).
    Outcome moved = m_recordSet.movePrevious();
    if (moved.ok())
        moved = m_recordSet.moveNext();
    if (!moved.ok())
        MessageSeam::showPlainError(this, moved.error());
    return true;
}

void RecordScreen::Delete()
{
    reportFailure(doDelete());
}

Outcome RecordScreen::doDelete()
{
    if (!(m_recordSet.bof() && m_recordSet.eof())) {
        // No is the default: a stray Enter deletes nothing.
        const MessageSeam::Answer answer = MessageSeam::show(this, QLatin1String(DeleteQuestion),
                                                             MessageSeam::Buttons::YesNo, MessageSeam::Icon::None,
                                                             MessageSeam::Answer::No);
        if (answer == MessageSeam::Answer::Yes) {
            if (const Outcome deleted = m_recordSet.deleteCurrent(); !deleted.ok())
                return deleted;
        }
        // With the last row of a search deleted, the search has nothing left
        // to show: the whole table comes back, numbered from its first row.
        if (Filtered && m_recordSet.recordCount() == 0)
            Normalize();
        else
            First();
    }
    CheckEmpty();
    return {};
}

void RecordScreen::CheckEmpty()
{
    if (m_recordSet.bof() && m_recordSet.eof()) {
        MessageSeam::show(this, QLatin1String(NoRecordsMessage));
        Add();
        CurrentRecord = 0;
    }
}

void RecordScreen::Normalize()
{
    if (!Filtered)
        return;
    m_recordSet.clearFilter();
    First();
    Filtered = false;
    setStatus(NormalStatus);
}

void RecordScreen::Criteria()
{
    if (Filtered) {
        MessageSeam::show(this, QLatin1String(NormalizeFirstMessage));
        return;
    }
    OpenSearchDialog();
}

void RecordScreen::FilterRecordSet(const QString& filterText)
{
    if (HandFilterToReport(filterText))
        return;
    if (Filtered) {
        Normalize();
        return;
    }
    // A filter the record set refuses matches nothing, as far as the
    // operator is concerned.
    const bool applied = m_recordSet.setFilter(filterText).ok();
    if (applied && !m_recordSet.bof())
        (void)m_recordSet.moveLast();
    if (applied && m_recordSet.recordCount() != 0) {
        First();
        Filtered = true;
        setStatus(SearchedStatus);
        return;
    }
    MessageSeam::show(this, QLatin1String(NoMatchMessage));
    m_recordSet.clearFilter();
    First();
    setStatus(NormalStatus);
}

void RecordScreen::Back()
{
    if (m_showFreshMenu)
        m_showFreshMenu();
    m_closingForMenu = true;
    close();
}

void RecordScreen::Exit()
{
    ProgramExit::now();
}
