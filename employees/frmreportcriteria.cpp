/*
 * Turns the user's choice of employees into a selection formula and hands it to a callback.
 * openForReport wraps the modal dialog in report mode; OK reads the checked option through chosen,
 * has selectionFormula build the text, and passes it on before closing. selectionFormula is static
 * and works from its arguments alone, so it can be called without a dialog. An empty formula
 * stands for all employees.
 */
#include "frmreportcriteria.h"

#include "blanks.h"
#include "commandbutton.h"
#include "employeereportrun.h"
#include "fonts.h"
#include "formcontrols.h"
#include "messageseam.h"
#include "programwindow.h"
#include "quotedtext.h"
#include "selectionmatch.h"
#include "twipsrect.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {
constexpr int FormWidth = 4575;
constexpr int FormHeight = 2505;
constexpr int NameMaxLength = 30;
constexpr QLatin1StringView IdField(EmployeeReportRun::NoEmployeeFormula);
// The trailing space keeps "like" apart from the quoted pattern that selectionFormula appends.
constexpr QLatin1StringView NameField("{emp.emp_name} like ");

// The typed name as the employee search takes it: a "*" in it stands for
// any run of characters, every other character (a "?" too) for itself.
QString namePattern(const QString& typed)
{
    // The split comes before literalPattern so that the typed stars are not turned into literal
    // characters with the rest. "an*a" gives the pieces "an" and "a", joined again by a star; a
    // name without a star is a single piece.
    QStringList pieces = typed.split(u'*');
    for (QString& piece : pieces)
        piece = SelectionMatch::literalPattern(piece);
    return pieces.join(u'*');
}
}  // namespace

frmReportCriteria::frmReportCriteria(QString currentEmpId, FilterRecordSet filterRecordSet, QWidget* parent)
    : QDialog(parent, ProgramWindow::FixedDialog),
      m_currentEmpId(std::move(currentEmpId)),
      m_filterRecordSet(std::move(filterRecordSet)),
      optAllEmps(new QRadioButton(QStringLiteral("All Employees"), this)),
      txtName(new QLineEdit(this)),
      optCurntEmp(new QRadioButton(QStringLiteral("Current Employee"), this)),
      cmdOK(new QPushButton(QStringLiteral("&OK"), this)),
      optName(new QRadioButton(QStringLiteral("Name Like:"), this))
{
    setObjectName(QStringLiteral("frmReportCriteria"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Report Criteria             -Kelmora DB "));
    setFixedSize(twipsSize(FormWidth, FormHeight));
    setModal(true);

    FormControls::groupOptions(this, {
                                         {optAllEmps, "optAllEmps", twipsRect(240, 240, 1935, 375)},
                                         {optCurntEmp, "optCurntEmp", twipsRect(2400, 240, 2040, 375)},
                                         {optName, "optName", twipsRect(240, 900, 1335, 375)},
                                     });
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(NameMaxLength);
    txtName->setGeometry(twipsRect(1620, 930, 2820, 315));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Push buttons in a QDialog are auto-default, so Enter in the name box would click OK; this
    // switches that off.
    cmdOK->setAutoDefault(false);
    pressOnEnter(cmdOK);
    cmdOK->setGeometry(twipsRect(3225, 1620, 1215, 375));

    FormControls::chainTabOrder({optAllEmps, txtName, optCurntEmp, cmdOK, optName});
    optAllEmps->setChecked(true);

    // The clicked signal follows a user's click and not setChecked, so checking an option from
    // code does not move the focus.
    connect(optName, &QRadioButton::clicked, txtName, [this] { txtName->setFocus(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmReportCriteria::OK);
}

void frmReportCriteria::openForReport(QWidget* screen, bool& ReportMode, const QString& currentEmpId,
                                      FilterRecordSet filterRecordSet)
{
    ReportMode = true;
    {
        // The inner block destroys the dialog before ReportMode is cleared. The callback runs
        // while the dialog is executing, and so still finds the flag set.
        frmReportCriteria dialog(currentEmpId, std::move(filterRecordSet), screen);
        MessageSeam::execDialog(dialog);
    }
    ReportMode = false;
}

QString frmReportCriteria::selectionFormula(Choice choice, const QString& currentEmpId, const QString& name)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^\\d+$"));
    QString id = currentEmpId;
    id.remove(u' ');
    const QString trimmedName = TrimBlanks(name);
    switch (choice) {
    case Choice::CurrentEmployee: {
        // Without a stored employee's number the formula stays unfinished,
        // and the engine refuses it: no report.
        bool whole = wholeNumber.match(id).hasMatch();
        const qulonglong number = id.toULongLong(&whole);
        if (!whole)
            return IdField;
        // The digits are written from the parsed number, not from the typed text, so "007" goes
        // into the formula as 7.
        return IdField + u' ' + QString::number(number);
    }
    case Choice::NameLike:
        // A blank name gives the same empty formula as All Employees. Otherwise stars on both
        // sides make it a "contains" match: "ann" is searched as *ann*.
        if (trimmedName.isEmpty())
            return {};
        return NameField + QuotedText::textLiteral(u'*' + namePattern(trimmedName) + u'*');
    case Choice::AllEmployees:
    case Choice::None:
        break;
    }
    return {};
}

frmReportCriteria::Choice frmReportCriteria::chosen() const
{
    if (optAllEmps->isChecked())
        return Choice::AllEmployees;
    if (optCurntEmp->isChecked())
        return Choice::CurrentEmployee;
    if (optName->isChecked())
        return Choice::NameLike;
    return Choice::None;
}

void frmReportCriteria::OK()
{
    // The callback comes before accept, so the dialog is still open while the callback works.
    m_filterRecordSet(selectionFormula(chosen(), m_currentEmpId, txtName->text()));
    accept();
}
