/*
 * Shows the cash close of one day in a dialog and stores it once the operator has typed the cash
 * counted. Load must run after construction: it reads either a close already stored, shown
 * read-only, or the day's live figures, which go into m_figures. While m_figures is filled, typing
 * in the box works out the difference afresh and the day can be closed; while it is empty, both do
 * nothing. A successful close emits closed and accepts the dialog, and a refused one runs Load
 * again.
 */
#include "frmcloseday.h"

#include "connection.h"
#include "daybooklistrows.h"
#include "messageseam.h"
#include "paymentmethods.h"
#include "programwindow.h"
#include "settings.h"
#include "shopsettings.h"
#include "valueconversion.h"
#include "valuerules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString rupees(Amount amount)
{
    return QStringLiteral("Rs.") + amount.toText();
}

// Three fixed lines come first, then one for each entry of byMethod, so two methods give five
// lines. Live figures and a stored close share this text.
QString figuresText(const CloseFigures& figures)
{
    QStringList lines{QStringLiteral("Opening float: %1").arg(rupees(figures.openingFloat)),
                      QStringLiteral("Cash taken less cash refunds: %1").arg(rupees(figures.cash)),
                      QStringLiteral("Cash expected: %1").arg(rupees(figures.expected))};
    for (const MethodTotal& method : figures.byMethod)
        lines << QStringLiteral("%1: %2").arg(PaymentMethods::shown(method.method), rupees(method.total));
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

frmCloseDay::frmCloseDay(const QDate& day, QDateTime at, QWidget* parent)
    : QDialog(parent), m_day(day), m_at(std::move(at))
{
    setObjectName(QStringLiteral("frmCloseDay"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Kelmora DB - Close the Day"));
    // Closing deletes the dialog, so it must be made with new and not kept on the stack.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* heading = new QLabel(QStringLiteral("Close of %1 %2")
                                   .arg(QLocale(QLocale::English).dayName(day.dayOfWeek()), DateToText(day)),
                               this);
    heading->setObjectName(QStringLiteral("lblCloseOf"));
    lblFigures = new QLabel(this);
    lblFigures->setObjectName(QStringLiteral("lblFigures"));
    txtCounted = new QLineEdit(this);
    txtCounted->setObjectName(QStringLiteral("txtCounted"));
    lblDifference = new QLabel(this);
    lblDifference->setObjectName(QStringLiteral("lblDifference"));
    cmdClose = new QPushButton(QStringLiteral("&Close the Day"), this);
    cmdClose->setObjectName(QStringLiteral("cmdCloseDay"));
    cmdCancel = new QPushButton(QStringLiteral("Cance&l"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* counted = new QFormLayout;
    counted->addRow(QStringLiteral("Cash counted (Rs):"), txtCounted);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lblFigures);
    layout->addLayout(counted);
    layout->addWidget(lblDifference);
    layout->addLayout(buttons);

    connect(txtCounted, &QLineEdit::textChanged, this, &frmCloseDay::showDifference);
    connect(txtCounted, &QLineEdit::returnPressed, this, &frmCloseDay::cmdClose_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCloseDay::cmdClose_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmCloseDay::Load()
{
    Connection connection;
    if (const Outcome open = connection.open(AppSettings::connection()); !open.ok()) {
        MessageSeam::showError(this, open.error());
        return false;
    }
    const DayClose close(connection);
    const Result<std::optional<StoredClose>> stored = close.closeOf(m_day);
    if (!stored.ok()) {
        MessageSeam::showError(this, stored.error());
        return false;
    }
    // A stored close is shown as it is; live figures are worked out only when there is none.
    if (stored.value()) {
        // The time of the close as the shop's clock showed it.
        const Result<ShopSettings> shop = ShopSettings::read(connection);
        if (!shop.ok()) {
            MessageSeam::showError(this, shop.error());
            return false;
        }
        StoredClose shown = *stored.value();
        shown.closedAt = shop.value().shopTime(shown.closedAt);
        showStored(shown);
        return true;
    }
    const Result<CloseFigures> figures = close.figures(m_day);
    if (!figures.ok()) {
        MessageSeam::showError(this, figures.error());
        return false;
    }
    showFigures(figures.value());
    return true;
}

// Load may run again after a refused close, with a count still in the box, so the difference is
// worked out at the end and does not wait for the next keystroke.
void frmCloseDay::showFigures(const CloseFigures& figures)
{
    m_figures = figures;
    lblFigures->setText(figuresText(figures));
    txtCounted->setReadOnly(false);
    cmdClose->setEnabled(true);
    showDifference();
}

void frmCloseDay::showStored(const StoredClose& stored)
{
    // Emptied before the box is filled: setText fires textChanged, and showDifference would
    // otherwise measure the stored count against live figures left from before. With m_figures
    // empty it returns at once.
    m_figures.reset();
    lblFigures->setText(figuresText(stored.figures) + QStringLiteral("\nClosed at %1")
                                                         .arg(DayBookListRows::shopTimeText(stored.closedAt)));
    txtCounted->setText(stored.counted.toText());
    txtCounted->setReadOnly(true);
    const Result<Amount> difference = stored.difference();
    lblDifference->setText(difference.ok() ? QStringLiteral("Difference: %1").arg(rupees(difference.value())) : QString());
    cmdClose->setEnabled(false);
}

// Gives nothing for text that is not a number, for a null value and for a negative amount. Zero
// passes, since a drawer can be empty: 0 and 1500.50 are taken, -5 is not.
std::optional<Amount> frmCloseDay::typedCounted() const
{
    const QString typed = txtCounted->text();
    if (!IsNumericText(typed))
        return std::nullopt;
    const Result<FieldValue> read = ValueConversion::fromWritten(typed, ColumnKind::Amount);
    if (!read.ok() || read.value().isNull() || read.value().amountValue() < Amount())
        return std::nullopt;
    return read.value().amountValue();
}

void frmCloseDay::showDifference()
{
    if (!m_figures)
        return;
    const std::optional<Amount> counted = typedCounted();
    // Counted less expected: 1450 typed against 1500 expected gives minus 50, a short drawer. With
    // no usable count a blank error stands in, and the label is emptied so that no old difference
    // stays.
    const Result<Amount> difference = counted ? counted->minus(m_figures->expected) : Result<Amount>(DataError{});
    lblDifference->setText(counted && difference.ok() ? QStringLiteral("Difference: %1").arg(rupees(difference.value()))
                                                      : QString());
}

void frmCloseDay::cmdClose_Click()
{
    // Enter in the box is wired straight to this method, past the disabled button, so a day
    // already closed must be turned away here.
    if (!m_figures)
        return;
    const std::optional<Amount> counted = typedCounted();
    if (!counted) {
        MessageSeam::show(this, QLatin1String(CountedMessage));
        txtCounted->setFocus();
        return;
    }
    Connection connection;
    if (const Outcome open = connection.open(AppSettings::connection()); !open.ok()) {
        MessageSeam::showError(this, open.error());
        return;
    }
    const Result<StoredClose> stored = DayClose(connection).close(m_day, *counted, m_at);
    if (!stored.ok()) {
        MessageSeam::showError(this, stored.error());
        // What stands now, whoever closed it.
        Load();
        return;
    }
    // Emitted while the dialog is still open, because accept closes it and so sets off its
    // deletion.
    emit closed();
    accept();
}
