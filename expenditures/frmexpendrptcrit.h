#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The expenditure report's criteria: all rows, the rows of the date on the
// expenditure screen, or the rows between two dates (in either order). OK
// hands the report's query (or the empty text for all rows) to the screen's
// FilterRecordSet, which runs the report while the screen is in report mode;
// a between date that does not read is refused with the date message, and
// the dialog stays open.
class frmExpendRptCrit : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* DateMessage = "Date Entered is not in valid Format !( MM/DD/YYYY)";

    using FilterRecordSet = std::function<void(const QString&)>;

    // currentDate: the text of the screen's date box; ReportMode: the
    // screen's flag, which the dialog clears when it runs no report.
    frmExpendRptCrit(QString currentDate, FilterRecordSet filterRecordSet, bool& ReportMode, QWidget* parent = nullptr);

    // The expenditure screen's Report: sets ReportMode, shows the dialog
    // modally, and clears ReportMode once the dialog has closed.
    static void openForReport(QWidget* screen, bool& ReportMode, const QString& currentDate,
                              FilterRecordSet filterRecordSet);

    // The current date box's text read as month/day/year at its two "/".
    static std::optional<QDate> currentDate(const QString& dateBoxText);
    // The queries handed over; the dates are written from the values, the
    // earlier of two first.
    static QString dateQuery(const QDate& date);
    static QString betweenQuery(const QDate& first, const QDate& last);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OK();

    QString m_currentDate;
    FilterRecordSet m_filterRecordSet;
    bool& m_reportMode;
    QRadioButton* optAll;
    QRadioButton* OptCurrent;
    QRadioButton* optBetween;
    QLineEdit* txtDate1;
    QLabel* lblAnd;
    QLineEdit* txtDate2;
    QLabel* Label1;
    QPushButton* cmdOK;
};
