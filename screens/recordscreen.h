#pragma once

#include "connection.h"
#include "dataerror.h"
#include "recordscreenlayout.h"
#include "recordset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class WindowDragHandler;

// The behaviour the order, employee and expenditure screens share: one
// connection and one record set over the whole table from Load to Unload,
// walking the rows, adding, storing and deleting one, narrowing them with a
// search, through the common controls that RecordScreenLayout places (ten
// label buttons, the search frame, the status and record-number boxes). A
// screen supplies only its hooks.
class RecordScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* NoRecordsMessage = "No Records are Available ! ";
    static constexpr const char* DeleteQuestion = "Do U want to Delete this record ?";
    static constexpr const char* NormalizeFirstMessage = "First Normalize the Data then apply Search !";
    static constexpr const char* NoMatchMessage = "No Matching Records Found !";
    static constexpr const char* NormalStatus = "Normal Data";
    static constexpr const char* SearchedStatus = "Searched Data";

    ~RecordScreen() override;

    // Connects, opens the screen's statement and shows the first row. On a
    // failure to connect or open it shows the error box, asks the program to
    // end and returns false.
    bool Load();

    // Narrows the rows to a filter text, or hands it to the screen's report
    // while a report dialog is open. Steps that fail are passed over silently.
    void FilterRecordSet(const QString& filterText);

    qint32 currentRecord() const { return CurrentRecord; }
    qint32 totalRecords() const { return TotalRecords; }
    bool addMode() const { return AddMode; }
    bool filtered() const { return Filtered; }

protected:
    RecordScreen(const RecordScreenDesign& design, std::function<void()> showFreshMenu, QWidget* parent);

    // Hooks of each screen.
    virtual void clearStateOnLoad() {}
    // Copies the current row into the boxes.
    virtual Outcome showRecordFields() = 0;
    // The message of the first entry the save refuses, in the screen's order.
    virtual std::optional<QString> firstRejectedEntry() = 0;
    // Writes every box into the current row, in the screen's order.
    virtual Outcome writeRecordFields() = 0;
    virtual void setAddDefaults() = 0;
    virtual void openSearchDialog() = 0;
    virtual void Report() = 0;
    // True when the text went to a report dialog rather than to the rows.
    virtual bool handFilterToReport(const QString&) { return false; }
    // The box Add puts the focus in: by default the one the screen opened
    // with the focus in.
    virtual QWidget* firstBox();
    // What Delete asks before deleting the current row: by default the
    // question alone.
    virtual Result<QString> deleteQuestion();

    RecordSet& recordSet() { return m_recordSet; }
    Connection& connection() { return m_connection; }
    LabelButton* labelButton(const char* labelName) const { return m_controls.labelButton(labelName); }
    // The common controls that take the focus, for the screen's tab order.
    QPushButton* criteriaButton() const { return m_controls.cmdCriteria; }
    QPushButton* normalizeButton() const { return m_controls.cmdNormalize; }
    QLineEdit* recordNumberBox() const { return m_controls.txtRecordNo; }

    void closeEvent(QCloseEvent* event) override;

    // The record-screen state, by the names the screens' behaviour uses.
    qint32 CurrentRecord = 0;
    qint32 TotalRecords = 0;
    bool AddMode = false;
    bool Filtered = false;
    bool InvalidInput = false;

private:
    void connectLabelButtons();

    void First();
    void Last();
    void Next();
    void Previous();
    void Add();
    void Update();
    void Delete();
    void Normalize();
    void Criteria();
    void Back();
    void Exit();

    Outcome doFirst();
    Outcome doLast();
    Outcome doStep(qint32 direction);
    Outcome doUpdate();
    Outcome doDelete();
    Outcome settleAtEnds();
    Outcome finishMove(bool leftBegunRow);
    Outcome ShowRecord();
    void rowsLoaded();
    Outcome CountRecords();
    Outcome takeNumberOnceRead();
    void CheckEmpty();
    // True when the row was stored.
    bool SaveRecord();
    void showWriteNotice();
    Outcome changeCurrentRecord(qint32 delta);
    Outcome setCurrentRecord(qint64 number);
    void reportFailure(const Outcome& outcome);
    void setStatus(const char* status);

    const RecordScreenDesign m_design;
    std::function<void()> m_showFreshMenu;
    Connection m_connection;
    RecordSet m_recordSet;
    WindowDragHandler* m_dragHandler;
    bool m_closingForMenu = false;
    // The record set holds a begun, unstored row for the entry in the boxes.
    bool m_rowBegun = false;
    // The last row shown waits for its count until every row is read.
    bool m_countPending = false;
    // The row shown came after the first rows while the rest was still read
    // (the last one, or one stored meanwhile): its number is known once
    // every row is in.
    bool m_numberPending = false;
    qint32 m_countedRecord = 0;
    QPointer<QWidget> m_openingFocus;
    RecordScreenControls m_controls;
};
