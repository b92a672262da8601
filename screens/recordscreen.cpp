#include "recordscreen.h"

#include "fittingtext.h"
#include "windowloss.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "messageseam.h"
#include "programexit.h"
#include "programwindow.h"
#include "settings.h"
#include "windowdraghandler.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <utility>

namespace {
DataError overflowError()
{
    return DataError{ErrorNumber::Overflow, QStringLiteral("Overflow")};
}
}  // namespace

RecordScreen::RecordScreen(const RecordScreenDesign& design, std::function<void()> showFreshMenu, QWidget* parent)
    : QWidget(parent, ProgramWindow::Borderless),
      m_design(design),
      m_showFreshMenu(std::move(showFreshMenu)),
      m_dragHandler(new WindowDragHandler(this, WindowDragger::Precision::Single))
{
    setObjectName(QLatin1String(design.formName));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QString::fromUtf8(design.caption));
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    WindowLoss::watch(this);

    m_controls = RecordScreenLayout::build(this, design);
    connectLabelButtons();
    connect(m_dragHandler, &WindowDragHandler::backgroundMouseMoved, m_controls.buttons, &LabelButtonGroup::putOut);
}

RecordScreen::~RecordScreen()
{
    m_recordSet.close();
    m_connection.close();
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
    connect(m_controls.cmdCriteria, &QPushButton::clicked, this, &RecordScreen::Criteria);
    connect(m_controls.cmdNormalize, &QPushButton::clicked, this, &RecordScreen::Normalize);
}

bool RecordScreen::Load()
{
    clearStateOnLoad();
    InvalidInput = false;
    AddMode = false;
    Filtered = false;
    TotalRecords = 0;
    CurrentRecord = 0;
    m_rowBegun = false;
    m_openingFocus = focusWidget();
    m_countPending = false;
    m_numberPending = false;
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
        m_recordSet.whenLoaded(this, [this] { rowsLoaded(); });
    First();
    setStatus(NormalStatus);
    return true;
}

// The rest of the rows are in: the row shown gets its count. A read that
// failed ends the program, as a failing Load does.
void RecordScreen::rowsLoaded()
{
    if (const Outcome loaded = m_recordSet.waitForLoad(); !loaded.ok()) {
        MessageSeam::showError(this, loaded.error());
        ProgramExit::now();
        return;
    }
    if (m_numberPending) {
        if (const Outcome numbered = takeNumberOnceRead(); !numbered.ok()) {
            reportFailure(numbered);
            return;
        }
        m_countedRecord = CurrentRecord;
    }
    if (!std::exchange(m_countPending, false))
        return;
    if (const Outcome counted = CountRecords(); !counted.ok()) {
        reportFailure(counted);
        return;
    }
    FittingText::show(m_controls.txtRecordNo, QString::number(m_countedRecord) + QLatin1Char('/') + QString::number(TotalRecords));
}

// Closed by the window system (the close box, Alt+F4, the task bar), the
// screen goes where Back goes: a fresh menu first, then the screen closes.
void RecordScreen::closeEvent(QCloseEvent* event)
{
    if (!m_closingForMenu && m_showFreshMenu)
        m_showFreshMenu();
    m_recordSet.close();
    m_connection.close();
    QWidget::closeEvent(event);
}

void RecordScreen::reportFailure(const Outcome& outcome)
{
    if (!outcome.ok())
        MessageSeam::showError(this, outcome.error());
}

void RecordScreen::setStatus(const char* status)
{
    m_controls.lblSearchStatus->setText(QLatin1String(status));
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

QWidget* RecordScreen::firstBox()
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
    if (const Outcome shown = showRecordFields(); !shown.ok())
        return shown;
    // While the rows are still read the count is not known: the row is
    // shown at once, its number once every row is in.
    if (const Outcome numbered = takeNumberOnceRead(); !numbered.ok())
        return numbered;
    m_countPending = m_recordSet.loading();
    m_countedRecord = CurrentRecord;
    if (m_countPending)
        return {};
    if (const Outcome counted = CountRecords(); !counted.ok())
        return counted;
    FittingText::show(m_controls.txtRecordNo, QString::number(CurrentRecord) + QLatin1Char('/') + QString::number(TotalRecords));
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

Outcome RecordScreen::takeNumberOnceRead()
{
    if (!m_numberPending || m_recordSet.loading())
        return {};
    m_numberPending = false;
    return setCurrentRecord(m_recordSet.absolutePosition());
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
    if (!m_recordSet.eof() && m_recordSet.loading()) {
        // The last row is shown at once; its number follows the count.
        if (const Outcome moved = m_recordSet.moveLast(); !moved.ok())
            return moved;
        m_numberPending = true;
    } else if (!m_recordSet.eof()) {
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
    setAddDefaults();
    AddMode = true;
    if (QWidget* first = firstBox())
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
        if (m_recordSet.loading())
            m_numberPending = true;
        else if (const Outcome counted = setCurrentRecord(m_recordSet.recordCount()); !counted.ok())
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
    if (const std::optional<QString> rejection = firstRejectedEntry()) {
        MessageSeam::show(this, *rejection);
        InvalidInput = true;
        return false;
    }
    Outcome stored = writeRecordFields();
    if (stored.ok())
        stored = m_recordSet.update();
    if (!stored.ok()) {
        MessageSeam::showPlainError(this, stored.error());
        return false;
    }
    showWriteNotice();
    // Back and forth, so that the stored row is current and shows what the
    // database gave it (a new row's key).
    Outcome moved = m_recordSet.movePrevious();
    if (moved.ok())
        moved = m_recordSet.moveNext();
    if (!moved.ok())
        MessageSeam::showPlainError(this, moved.error());
    return true;
}

// A store or deletion whose answer the database lost, found done when asked
// again: the operator learns that it is done.
void RecordScreen::showWriteNotice()
{
    if (!m_recordSet.writeNotice().isEmpty())
        MessageSeam::show(this, m_recordSet.writeNotice(), MessageSeam::Buttons::Ok, MessageSeam::Icon::Information);
}

void RecordScreen::Delete()
{
    reportFailure(doDelete());
}

Result<QString> RecordScreen::deleteQuestion()
{
    return QString::fromLatin1(DeleteQuestion);
}

Outcome RecordScreen::doDelete()
{
    if (!(m_recordSet.bof() && m_recordSet.eof())) {
        const Result<QString> question = deleteQuestion();
        if (!question.ok())
            return question.error();
        // No is the default: a stray Enter deletes nothing.
        const MessageSeam::Answer answer = MessageSeam::show(this, question.value(), MessageSeam::Buttons::YesNo,
                                                             MessageSeam::Icon::None, MessageSeam::Answer::No);
        if (answer == MessageSeam::Answer::Yes) {
            if (const Outcome deleted = m_recordSet.deleteCurrent(); !deleted.ok())
                return deleted;
            showWriteNotice();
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
    const Outcome cleared = m_recordSet.clearFilter();
    First();
    Filtered = false;
    setStatus(NormalStatus);
    // Every row read is shown all the same; the box says that others' new
    // ones may be missing.
    if (!cleared.ok())
        MessageSeam::showError(this, cleared.error());
}

void RecordScreen::Criteria()
{
    if (Filtered) {
        MessageSeam::show(this, QLatin1String(NormalizeFirstMessage));
        return;
    }
    openSearchDialog();
}

void RecordScreen::FilterRecordSet(const QString& filterText)
{
    if (handFilterToReport(filterText))
        return;
    if (Filtered) {
        Normalize();
        return;
    }
    // A filter the record set refuses matches nothing, as far as the
    // operator is concerned; a database that could not be asked answers
    // nothing, and the screen stays as it was.
    const Outcome filtered = m_recordSet.setFilter(filterText);
    if (!filtered.ok() && filtered.error().number != ErrorNumber::BadFilter) {
        MessageSeam::showError(this, filtered.error());
        return;
    }
    const bool applied = filtered.ok();
    if (applied && !m_recordSet.bof())
        (void)m_recordSet.moveLast();
    if (applied && m_recordSet.recordCount() != 0) {
        First();
        Filtered = true;
        setStatus(SearchedStatus);
        return;
    }
    MessageSeam::show(this, QLatin1String(NoMatchMessage));
    // The rows were taken in by the search just now.
    (void)m_recordSet.clearFilter();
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
