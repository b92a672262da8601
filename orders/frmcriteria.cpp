#include "frmcriteria.h"

#include "fonts.h"
#include "programwindow.h"
#include "recordscreen.h"
#include "twipsrect.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The options' captions ("Receipt Number") take one line each in the
// caption font, so the columns, and the dialog with them, are as wide as
// the longest caption needs.
constexpr int FormWidth = 5010;
constexpr int FormHeight = 2910;
constexpr QPoint FormPosition(3465, 1365);
constexpr int Margin = 120;
constexpr int ContentRight = FormWidth - Margin;
constexpr int OptionWidth = 1590;
constexpr int OptionHeight = 375;
constexpr int ColumnLefts[] = {Margin, Margin + OptionWidth, Margin + 2 * OptionWidth};
constexpr int RowTops[] = {120, 600};
constexpr int HintWidth = 1500;
constexpr int ButtonWidth = 1200;
}  // namespace

frmCriteria::frmCriteria(RecordScreen& orderScreen, QWidget* parent)
    : QDialog(parent, ProgramWindow::FixedDialog),
      m_orderScreen(orderScreen),
      optReceiptNo(new QRadioButton(QStringLiteral("Receipt Number"), this)),
      optCustName(new QRadioButton(QStringLiteral("Customer Name"), this)),
      optAddress(new QRadioButton(QStringLiteral("Address"), this)),
      optDelivDate(new QRadioButton(QStringLiteral("Delivery Date"), this)),
      optOrderDate(new QRadioButton(QStringLiteral("Order Date"), this)),
      optPhone(new QRadioButton(QStringLiteral("Phone Number "), this)),
      Label1(new QLabel(QStringLiteral("(MM/DD/YYYY)"), this)),
      lblCriteria(new QLabel(QStringLiteral("Critertia:"), this)),
      txtCriteria(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("frmCriteria"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Search Criteria"));
    setFixedSize(TwipsSize(FormWidth, FormHeight));
    move(Twips::toPixels(FormPosition.x()), Twips::toPixels(FormPosition.y()));
    setModal(true);

    const QFont bold = Fonts::sansSerif(Fonts::DefaultPointSize, true);
    auto* group = new QButtonGroup(this);
    const struct {
        QRadioButton* option;
        const char* name;
        int column;
        int row;
    } options[] = {
        {optReceiptNo, "optReceiptNo", 0, 0}, {optCustName, "optCustName", 1, 0},
        {optAddress, "optAddress", 2, 0},     {optDelivDate, "optDelivDate", 2, 1},
        {optOrderDate, "optOrderDate", 1, 1}, {optPhone, "optPhone", 0, 1},
    };
    for (const auto& [option, name, column, row] : options) {
        option->setObjectName(QLatin1String(name));
        option->setFont(bold);
        option->setGeometry(TwipsRect(ColumnLefts[column], RowTops[row], OptionWidth, OptionHeight));
        group->addButton(option);
        connect(option, &QRadioButton::clicked, txtCriteria, [this] { txtCriteria->setFocus(); });
    }

    lblCriteria->setObjectName(QStringLiteral("lblCriteria"));
    lblCriteria->setFont(bold);
    lblCriteria->setGeometry(TwipsRect(Margin, 1140, 1335, 255));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(TwipsRect(ContentRight - HintWidth, 1140, HintWidth, 255));
    txtCriteria->setObjectName(QStringLiteral("txtCriteria"));
    txtCriteria->setGeometry(TwipsRect(Margin, 1440, ContentRight - Margin, 315));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(bold);
    cmdOK->setAutoDefault(false);
    cmdOK->setGeometry(TwipsRect(ContentRight - ButtonWidth, 1980, ButtonWidth, 375));

    QWidget* tabOrder[] = {optReceiptNo, optCustName, optAddress, optDelivDate,
                           optOrderDate, optPhone,    txtCriteria, cmdOK};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The dialog opens on the first option.
    optReceiptNo->setChecked(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmCriteria::Search);
}

void frmCriteria::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first option's click hands the focus on to the value box.
    txtCriteria->setFocus();
}

OrderSearchField frmCriteria::chosenField() const
{
    if (optReceiptNo->isChecked())
        return OrderSearchField::ReceiptNumber;
    if (optCustName->isChecked())
        return OrderSearchField::CustomerName;
    if (optAddress->isChecked())
        return OrderSearchField::Address;
    if (optPhone->isChecked())
        return OrderSearchField::Phone;
    if (optOrderDate->isChecked())
        return OrderSearchField::OrderDate;
    return OrderSearchField::DeliveryDate;
}

void frmCriteria::Search()
{
    m_orderScreen.FilterRecordSet(OrderSearchFilter(chosenField(), txtCriteria->text()));
    accept();
}
