#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

// The employee report's criteria: all employees, the employee on the screen,
// or the employees whose names contain a text. OK hands the selection
// formula to the employee screen's FilterRecordSet, which runs the report
// while the screen is in report mode; the close box hands nothing.
class frmReportCriteria : public QDialog {
    Q_OBJECT

public:
    using FilterRecordSet = std::function<void(const QString&)>;

    // currentEmpId: the text of the screen's employee ID box.
    frmReportCriteria(QString currentEmpId, FilterRecordSet filterRecordSet, QWidget* parent = nullptr);

    // The employee screen's Report: sets ReportMode, shows the dialog
    // modally, and clears ReportMode when the dialog has closed without the
    // report having cleared it.
    static void openForReport(QWidget* screen, bool& ReportMode, const QString& currentEmpId,
                              FilterRecordSet filterRecordSet);

    // The formula for a choice; currentEmpId and name as the boxes hold them.
    enum class Choice { None, AllEmployees, CurrentEmployee, NameLike };
    static QString selectionFormula(Choice choice, const QString& currentEmpId, const QString& name);

private:
    void OK();
    Choice chosen() const;

    QString m_currentEmpId;
    FilterRecordSet m_filterRecordSet;
    QRadioButton* optAllEmps;
    QLineEdit* txtName;
    QRadioButton* optCurntEmp;
    QPushButton* cmdOK;
    QRadioButton* optName;
};
