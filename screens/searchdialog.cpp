/*
 * Turns the chosen option and the typed value into a filter text and passes it to the record
 * screen. The constructor's order matters: the options are placed first because their captions may
 * widen the dialog, the value rows then measure from the final width, and the tab order is chained
 * once the controls exist. After that, clicking an option only returns the focus to the value box,
 * and OK does the search. The options are kept as a view, so the array behind the design must
 * outlive the dialog.
 */
#include "searchdialog.h"

#include "commandbutton.h"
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
constexpr int CaptionHeight = 255;
constexpr int CriteriaCaptionWidth = 1335;
constexpr int HintWidth = 1500;
constexpr int BoxHeight = 315;
constexpr int ButtonWidth = 1200;
constexpr int ButtonHeight = 375;
constexpr int MinimumColumnGap = 6;  // pixels between the widest options of two columns
}  // namespace

SearchDialog::SearchDialog(const SearchDialogDesign& design, RecordScreen& screen, QWidget* parent)
    : QDialog(parent, ProgramWindow::FixedDialog),
      m_screen(screen),
      m_options(design.options),
      m_failedValue(design.failedValue),
      txtCriteria(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QLatin1String(design.formName));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QStringLiteral("Search Criteria"));
    setModal(true);
    if (design.position)
        move(Twips::toPixels(design.position->x()), Twips::toPixels(design.position->y()));

    auto* group = new QButtonGroup(this);
    const QFont bold = Fonts::sansSerif(Fonts::DefaultPointSize, true);
    for (const SearchOption& option : m_options) {
        auto* button = new QRadioButton(QString::fromUtf8(option.caption), this);
        button->setObjectName(QLatin1String(option.name));
        button->setFont(bold);
        group->addButton(button);
        // Connected to clicked, which setChecked() does not emit, so preselecting an option below
        // leaves the focus alone.
        connect(button, &QRadioButton::clicked, this, [this] { txtCriteria->setFocus(); });
        m_buttons << button;
    }
    placeOptions(design);
    placeValueRows(design);
    chainTabOrder(design);

    // The design must hold at least one option: first() here and back() in chosenOption() both
    // require it.
    m_buttons.first()->setChecked(true);
    connect(cmdOK, &QPushButton::clicked, this, &SearchDialog::OK);
}

// The options stand in rows, column by column as wide as the widest caption
// in it, the spare width shared out between the columns. Where the captions
// in the face at hand need more than the dialog's width, the dialog widens:
// a caption is never cut.
void SearchDialog::placeOptions(const SearchDialogDesign& design)
{
    // Must be above zero, as it divides below. With three per row, the fourth option (index 3)
    // lands in column 0 of the second row.
    const int perRow = design.optionsPerRow;
    QList<int> columnWidths(perRow, 0);
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        columnWidths[i % perRow] = std::max(columnWidths[i % perRow], m_buttons[i]->sizeHint().width());
    const int margin = Twips::toPixels(Margin);
    // Worked in pixels, since size hints are pixels. With a margin of 8 and columns of 100, 80 and
    // 90, this comes to 16 + 12 + 270 = 298.
    int needed = 2 * margin + (perRow - 1) * MinimumColumnGap;
    for (const int columnWidth : columnWidths)
        needed += columnWidth;
    const int width = std::max(Twips::toPixels(design.width), needed);
    setFixedSize(width, Twips::toPixels(design.height));

    // Not negative, because width is at least needed. In a dialog 358 wide the 60 spare pixels of
    // that example give each column 20, and the columns start at 8, 134 and 240. A remainder of
    // the division stays at the right.
    const int spare = (width - needed) / perRow;
    QList<int> lefts;
    int left = margin;
    for (const int columnWidth : columnWidths) {
        lefts << left;
        left += columnWidth + spare + MinimumColumnGap;
    }
    const SearchDialogPlaces& places = design.places;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const int column = int(i % perRow);
        // The row offset is summed in twips and converted once, so rounding does not add up from
        // row to row.
        const int top = Twips::toPixels(Margin + int(i / perRow) * places.optionRowStep);
        m_buttons[i]->setGeometry(lefts[column], top, columnWidths[column] + spare,
                                  Twips::toPixels(places.optionHeight));
    }
}

// The caption and the hint above the value box, the box across the dialog,
// OK at the bottom right.
void SearchDialog::placeValueRows(const SearchDialogDesign& design)
{
    const SearchDialogPlaces& places = design.places;
    // Read back from the dialog rather than taken from the design, because placeOptions() may have
    // made it wider; otherwise the box and OK would stop short of the right margin.
    const int width = int(Twips::fromPixels(this->width()));
    FormControls::caption(this, QString::fromUtf8(design.criteriaCaption), design.criteriaName,
                          twipsRect(Margin, places.criteriaTop, CriteriaCaptionWidth, CaptionHeight));
    if (design.hint) {
        QLabel* hint = FormControls::hint(this, QString::fromUtf8(design.hint), "Label1",
                                          twipsRect(width - Margin - HintWidth, places.criteriaTop, HintWidth,
                                                    CaptionHeight));
        hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    txtCriteria->setObjectName(QStringLiteral("txtCriteria"));
    txtCriteria->setGeometry(twipsRect(Margin, places.boxTop, width - 2 * Margin, BoxHeight));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, true));
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter in
    // the value box press OK.
    cmdOK->setAutoDefault(false);
    pressOnEnter(cmdOK);
    cmdOK->setGeometry(twipsRect(width - Margin - ButtonWidth, places.okTop, ButtonWidth, ButtonHeight));
}

void SearchDialog::chainTabOrder(const SearchDialogDesign& design)
{
    QList<QWidget*> order;
    if (design.optionTabOrder.empty()) {
        for (QRadioButton* button : m_buttons)
            order << button;
    }
    // Adds nothing when the design gives no order. When it does, just the options it lists are
    // chained, and each index must be a valid position in m_buttons.
    for (const int index : design.optionTabOrder)
        order << m_buttons[index];
    order << txtCriteria << cmdOK;
    FormControls::chainTabOrder(order);
}

void SearchDialog::showEvent(QShowEvent* event)
{
    // The base class goes first, so that the focus set afterwards is the one that stands.
    QDialog::showEvent(event);
    // The first option is selected and the operator types at once.
    txtCriteria->setFocus();
}

const SearchOption& SearchDialog::chosenOption() const
{
    // Stops before the last button, which needs no test because it is also the fallback. With
    // three options, 0 and 1 are checked and anything else gives option 2. Buttons and options
    // share their indexes.
    for (qsizetype i = 0; i + 1 < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return m_options[std::size_t(i)];
    }
    return m_options.back();
}

void SearchDialog::OK()
{
    const SearchOption& option = chosenOption();
    const QString column = QLatin1String(option.column);
    // In this mode a failing value still yields a filter, so the dialog closes on OK whatever was
    // typed.
    if (m_failedValue == FailedValue::MatchNothing) {
        m_screen.FilterRecordSet(SearchFilterOrNothing(column, option.kind, txtCriteria->text()));
        accept();
        return;
    }
    // Empty only when the value failed the test for the option's kind; nothing has reached the
    // screen at that point.
    const std::optional<QString> filter = SearchFilter(column, option.kind, txtCriteria->text());
    if (!filter) {
        MessageSeam::show(this, QLatin1String(option.kind == SearchValueKind::Date ? DateMessage : NumberMessage));
        txtCriteria->setFocus();
        // With the whole text selected, the next key typed replaces the refused value.
        txtCriteria->selectAll();
        return;
    }
    // The screen filters before the dialog closes, and since the call returns nothing, the dialog
    // closes whether or not rows matched.
    m_screen.FilterRecordSet(*filter);
    accept();
}
