#include "searchdialog.h"

#include "fonts.h"
#include "formcontrols.h"
#include "messageseam.h"
#include "programwindow.h"
#include "recordscreen.h"
#include "twipsrect.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {
// Places, in twips, from the dialog's edges.
constexpr int Margin = 120;
constexpr int OptionHeight = 330;
constexpr int OptionRowStep = 390;
constexpr int CaptionHeight = 255;
constexpr int BoxHeight = 315;
constexpr int ButtonWidth = 1200;
constexpr int ButtonHeight = 375;
constexpr int MinimumColumnGap = 6;  // pixels between the widest options of two columns
}  // namespace

SearchDialog::SearchDialog(const SearchDialogDesign& design, RecordScreen& screen, QWidget* parent)
    : QDialog(parent, ProgramWindow::FixedDialog),
      m_screen(screen),
      m_options(design.options),
      Label1(new QLabel(QStringLiteral("Criteria:"), this)),
      txtCriteria(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QLatin1String(design.formName));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Search Criteria"));
    setModal(true);

    auto* group = new QButtonGroup(this);
    const QFont bold = Fonts::sansSerif(Fonts::DefaultPointSize, true);
    for (const SearchOption& option : m_options) {
        auto* button = new QRadioButton(QString::fromUtf8(option.caption), this);
        button->setObjectName(QLatin1String(option.name));
        button->setFont(bold);
        group->addButton(button);
        connect(button, &QRadioButton::clicked, this, [this] { txtCriteria->setFocus(); });
        m_buttons << button;
    }
    placeOptions(design);

    const int rows = int((m_options.size() + design.optionsPerRow - 1) / design.optionsPerRow);
    const int width = int(Twips::fromPixels(this->width()));
    const int criteriaTop = Margin + rows * OptionRowStep + 60;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    Label1->setGeometry(TwipsRect(Margin, criteriaTop, 1335, CaptionHeight));
    txtCriteria->setObjectName(QStringLiteral("txtCriteria"));
    txtCriteria->setGeometry(TwipsRect(Margin, criteriaTop + CaptionHeight + 30, width - 2 * Margin, BoxHeight));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(bold);
    cmdOK->setAutoDefault(false);
    cmdOK->setGeometry(TwipsRect(width - Margin - ButtonWidth, design.height - Margin - ButtonHeight, ButtonWidth,
                                 ButtonHeight));

    QList<QWidget*> tabOrder(m_buttons.begin(), m_buttons.end());
    tabOrder << txtCriteria << cmdOK;
    FormControls::chainTabOrder(tabOrder);

    m_buttons.first()->setChecked(true);
    connect(cmdOK, &QPushButton::clicked, this, &SearchDialog::Search);
}

// The options stand in rows, column by column as wide as the widest caption
// in it, the spare width shared out between the columns. Where the captions
// in the face at hand need more than the dialog's width, the dialog widens:
// a caption is never cut.
void SearchDialog::placeOptions(const SearchDialogDesign& design)
{
    const int perRow = design.optionsPerRow;
    QList<int> columnWidths(perRow, 0);
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        columnWidths[i % perRow] = std::max(columnWidths[i % perRow], m_buttons[i]->sizeHint().width());
    const int margin = Twips::toPixels(Margin);
    int needed = 2 * margin + (perRow - 1) * MinimumColumnGap;
    for (const int columnWidth : columnWidths)
        needed += columnWidth;
    const int width = std::max(Twips::toPixels(design.width), needed);
    setFixedSize(width, Twips::toPixels(design.height));

    const int spare = (width - needed) / perRow;
    QList<int> lefts;
    int left = margin;
    for (const int columnWidth : columnWidths) {
        lefts << left;
        left += columnWidth + spare + MinimumColumnGap;
    }
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const int column = int(i % perRow);
        const int top = Twips::toPixels(Margin + int(i / perRow) * OptionRowStep);
        m_buttons[i]->setGeometry(lefts[column], top, columnWidths[column] + spare, Twips::toPixels(OptionHeight));
    }
}

void SearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first option is selected and the operator types at once.
    txtCriteria->setFocus();
}

const SearchOption& SearchDialog::chosenOption() const
{
    for (qsizetype i = 0; i + 1 < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return m_options[std::size_t(i)];
    }
    return m_options.back();
}

void SearchDialog::Search()
{
    const SearchOption& option = chosenOption();
    const std::optional<QString> filter =
        SearchFilter(QLatin1String(option.column), option.kind, txtCriteria->text());
    if (!filter) {
        MessageSeam::show(this, QLatin1String(option.kind == SearchValueKind::Date ? DateMessage : NumberMessage));
        txtCriteria->setFocus();
        txtCriteria->selectAll();
        return;
    }
    m_screen.FilterRecordSet(*filter);
    accept();
}
