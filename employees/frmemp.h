#pragma once

#include "employeereportrun.h"
#include "reportengine.h"
#include "reportingrecordscreen.h"

#include <QList>

class QLineEdit;

// The employee screen: one entry of the emp table at a time, with the
// employee's name and contact, salary, attendance, overtime and the date of
// the entry, and the net salary worked out from the salary and overtime.
class frmEmp : public ReportingRecordScreen {
    Q_OBJECT

public:
    static constexpr const char* NameMessage = "Enter a Valid Name ! (Must Contain Alphabets)";
    static constexpr const char* DateMessage = "Enter Vaild Date ! (MM/DD/YYYY)";
    static constexpr const char* SalaryMessage = "Enter a Valid Salary ! ";
    static constexpr const char* AttendanceMessage = "Enter a Valid Attendance Value ! ";
    static constexpr const char* OvertimeMessage = "Enter a Valid Overtime (Rs) ! ";
    static constexpr double MostAttendance = 31;

    explicit frmEmp(std::function<void()> showFreshMenu, QWidget* parent = nullptr);

protected:
    Outcome showRecordFields() override;
    std::optional<QString> firstRejectedEntry() override;
    Outcome writeRecordFields() override;
    void setAddDefaults() override;
    void openSearchDialog() override;
    void openReportDialog() override;
    void runReport(const QString& selectionFormula) override;

private:
    void buildBoxes();
    QLineEdit* boxOf(const char* boxName) const;

    QList<QLineEdit*> m_boxes;  // in the order of the screen's fields
    QLineEdit* txtEmpId = nullptr;
    QLineEdit* txtEmpName = nullptr;
    QLineEdit* txtAddress = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLineEdit* txtSalary = nullptr;
    QLineEdit* txtAttendance = nullptr;
    QLineEdit* txtOverTime = nullptr;
    QLineEdit* txtDate = nullptr;
    QLineEdit* txtNetSalary = nullptr;
    ReportEngine CReportEmp{QLatin1String(EmployeeReportRun::ReportFile),
                            QLatin1String(EmployeeReportRun::WindowTitle), this};
};
