/*
 * Builds the modal dialog that turns one of three options into a query text and passes it to a
 * callback. openForReport raises the caller's flag, runs the dialog on the stack and lowers the
 * flag afterwards; OK picks the query and calls the callback before accepting, so the report
 * request is made while the flag is still true. The flag is held by reference, so the caller's
 * bool must outlive the dialog. currentDate reads the screen's date text, while dates typed into
 * the dialog go through IsDateText and DateFromText.
 */
#include "frmexpendrptcrit.h"

#include "blanks.h"
#include "commandbutton.h"
#include "fonts.h"
#include "formcontrols.h"
#include "messageseam.h"
#include "programwindow.h"
#include "quotedtext.h"
#include "twipsrect.h"
#include "valuerules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>

namespace {
// Sizes and positions here are in twips, 1440 to the inch, and are converted where they are used.
constexpr int FormWidth = 4590;
constexpr int FormHeight = 2535;
constexpr QPoint FormPosition(3690, 930);
// Ends in a space because dateQuery and betweenQuery append their operator directly.
constexpr QLatin1StringView Select("select * from monthly_expend where monthly_expend.date ");
}  // namespace

// The widgets are created with the dialog as parent, which deletes them, so the raw pointers need
// no cleanup.
frmExpendRptCrit::frmExpendRptCrit(QString currentDate, FilterRecordSet filterRecordSet, bool& ReportMode,
                                   QWidget* parent)
    : QDialog(parent, ProgramWindow::FixedDialog),
      m_currentDate(std::move(currentDate)),
      m_filterRecordSet(std::move(filterRecordSet)),
      m_reportMode(ReportMode),
      optAll(new QRadioButton(QStringLiteral("All Expenditure Data"), this)),
      OptCurrent(new QRadioButton(QStringLiteral("Current Expenditures"), this)),
      optBetween(new QRadioButton(QStringLiteral("Between Date:"), this)),
      txtDate1(new QLineEdit(this)),
      lblAnd(new QLabel(QStringLiteral("And"), this)),
      txtDate2(new QLineEdit(this)),
      Label1(new QLabel(QStringLiteral("(MM/DD/YYYY)"), this)),
      cmdOK(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("frmExpendRptCrit"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Kelmora DB               -Tandrel"));
    setFixedSize(twipsSize(FormWidth, FormHeight));
    // At its place from the top left corner of the screen the expenditure
    // screen is on, kept on that screen.
    ProgramWindow::placeOnScreen(this, QPoint(Twips::toPixels(FormPosition.x()), Twips::toPixels(FormPosition.y())),
                                 parent ? parent->screen() : nullptr);
    setModal(true);

    FormControls::groupOptions(this, {
                                         {optAll, "optAll", twipsRect(120, 240, 2175, 375)},
                                         {OptCurrent, "OptCurrent", twipsRect(2400, 240, 2070, 375)},
                                         {optBetween, "optBetween", twipsRect(120, 900, 1455, 375)},
                                     });
    const QFont bold = Fonts::sansSerif(Fonts::DefaultPointSize, true);
    txtDate1->setObjectName(QStringLiteral("txtDate1"));
    txtDate1->setGeometry(twipsRect(1620, 945, 975, 285));
    lblAnd->setObjectName(QStringLiteral("lblAnd"));
    lblAnd->setFont(bold);
    lblAnd->setAlignment(Qt::AlignCenter);
    lblAnd->setGeometry(twipsRect(2640, 945, 600, 285));
    txtDate2->setObjectName(QStringLiteral("txtDate2"));
    txtDate2->setGeometry(twipsRect(3285, 945, 975, 285));
    Label1->setObjectName(QStringLiteral("Label1"));
    // The hint is in the dialogs' default face, the screens' face not bold.
    Label1->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    Label1->setGeometry(twipsRect(1560, 1260, 1260, 255));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Buttons in a QDialog are auto-default, so Enter in a date box would otherwise press OK.
    cmdOK->setAutoDefault(false);
    pressOnEnter(cmdOK);
    cmdOK->setGeometry(twipsRect(3240, 1680, 1215, 375));

    FormControls::chainTabOrder({OptCurrent, optBetween, txtDate1, txtDate2, cmdOK, optAll});
    // One option is checked from the start, so OK has a case to act on.
    OptCurrent->setChecked(true);

    // clicked comes from the user's action, not from setChecked, so only choosing the option moves
    // the focus.
    connect(optBetween, &QRadioButton::clicked, txtDate1, [this] { txtDate1->setFocus(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmExpendRptCrit::OK);
}

void frmExpendRptCrit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OptCurrent->setFocus();
}

void frmExpendRptCrit::openForReport(QWidget* screen, bool& ReportMode, const QString& currentDate,
                                     FilterRecordSet filterRecordSet)
{
    ReportMode = true;
    {
        // The inner block destroys the dialog, which refers to ReportMode, before the flag is
        // cleared. Clearing it here also covers a dialog closed without OK.
        frmExpendRptCrit dialog(currentDate, std::move(filterRecordSet), ReportMode, screen);
        MessageSeam::execDialog(dialog);
    }
    ReportMode = false;
}

// Stricter than DateFromText about separators: 3-7-2024 gives nullopt here.
std::optional<QDate> frmExpendRptCrit::currentDate(const QString& dateBoxText)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,2}$"));
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    const QString text = TrimBlanks(dateBoxText);
    const qsizetype first = text.indexOf(u'/');
    // Stays -1 when there is no first slash, so the one test below covers both missing slashes.
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'/', first + 1);
    if (second < 0)
        return std::nullopt;
    // For "3/7/2024" the slashes are at 1 and 3, giving "3", mid(2, 1) = "7" and "2024". A third
    // slash stays in the year part, which the four-digit pattern then refuses.
    const QString month = text.left(first);
    const QString day = text.mid(first + 1, second - first - 1);
    const QString yearText = text.mid(second + 1);
    if (!digits.match(month).hasMatch() || !digits.match(day).hasMatch() || !year.match(yearText).hasMatch())
        return std::nullopt;
    // The patterns check only digit counts, so 13/45/2024 gets this far and is refused as no real
    // day.
    const QDate date(yearText.toInt(), month.toInt(), day.toInt());
    if (!date.isValid() || date.year() < 1)
        return std::nullopt;
    return date;
}

QString frmExpendRptCrit::dateQuery(const QDate& date)
{
    return Select + QStringLiteral("= ") + QuotedText::dateLiteral(date);
}

// SQL's between includes both ends, so two equal dates select that single day. minmax returns
// references to the two parameters, which live until the return.
QString frmExpendRptCrit::betweenQuery(const QDate& first, const QDate& last)
{
    // Dates typed in reverse order mean the same days.
    const auto [earlier, later] = std::minmax(first, last);
    return Select + QStringLiteral("between ") + QuotedText::dateLiteral(earlier) + QStringLiteral(" and ")
           + QuotedText::dateLiteral(later);
}

void frmExpendRptCrit::OK()
{
    QString query;
    if (optAll->isChecked()) {
        // An empty query stands for all rows, and no date is checked on this path.
        query.clear();
    } else if (OptCurrent->isChecked()) {
        const std::optional<QDate> date = currentDate(m_currentDate);
        if (!date) {
            MessageSeam::show(this, QLatin1String(DateMessage), MessageSeam::Buttons::Ok, MessageSeam::Icon::Information);
            // The date cannot be corrected in this dialog, so it closes without calling the
            // callback.
            m_reportMode = false;
            accept();
            return;
        }
        query = dateQuery(*date);
    } else if (optBetween->isChecked()) {
        // A date that does not read is refused, and the dialog stays open
        // for its correction.
        for (QLineEdit* box : {txtDate1, txtDate2}) {
            // The first unreadable box ends the attempt, so two bad dates are reported one at a
            // time.
            if (!IsDateText(box->text())) {
                MessageSeam::show(this, QLatin1String(DateMessage), MessageSeam::Buttons::Ok,
                                  MessageSeam::Icon::Information);
                box->setFocus();
                box->selectAll();
                return;
            }
        }
        // Dereferencing is valid because the loop has passed both texts, and IsDateText holds
        // exactly when DateFromText gives a date.
        query = betweenQuery(*DateFromText(txtDate1->text()), *DateFromText(txtDate2->text()));
    }
    // Must come before accept, since openForReport clears the flag once the dialog returns.
    m_filterRecordSet(query);
    accept();
}
