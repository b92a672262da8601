/*
 * Builds a window with one box for each priced item, fills the boxes from the store and writes
 * each change back through one open connection. Load opens that connection and has to succeed
 * before anything can be stored; the connection then stays open until done closes it. A line's
 * stored text is what decides whether there is work: leaving a box and closing the window both go
 * through storeChange, which compares the box with that text and updates it only after a
 * successful store.
 */
#include "frmpricelist.h"

#include "bandeddialog.h"
#include "boxtext.h"
#include "formcontrols.h"
#include "messageseam.h"
#include "pricelist.h"
#include "programwindow.h"
#include "settings.h"
#include "twipsrect.h"
#include "valueconversion.h"

#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace {
// Places, in twips.
constexpr int FormWidth = 9450;
constexpr int FormHeight = 5280;
constexpr int BandHeight = 900;
constexpr int LinesTop = 1080;
constexpr int RowStep = 330;
constexpr int BoxHeight = 285;
constexpr int CaptionWidth = 1800;
constexpr int PriceWidth = 1050;
// A step is 1800 + 1050 + 300 = 3150, so the columns start at 150, 3300 and 6450. The third ends
// at 9300, inside the form's 9450; a fourth would not fit, which leaves 33 places.
constexpr int ColumnStep = CaptionWidth + PriceWidth + 300;
constexpr int FirstColumnLeft = 150;
constexpr int RowsPerColumn = 11;
constexpr int StoredTop = LinesTop + RowsPerColumn * RowStep + 90;
constexpr int PictureWidth = 1200;
constexpr int PictureHeight = 720;

// What the box holds as a price: nothing for an empty box, the amount by
// the operator's number settings otherwise; not one when the text reads as
// no amount or as a negative one.
std::optional<std::optional<Amount>> typedPrice(const QString& text)
{
    // Two levels of optional keep two answers apart: here the outer one is set and the inner one
    // empty, meaning "no price", while std::nullopt below empties the outer one, meaning "not a
    // price".
    if (text.trimmed().isEmpty())
        return std::optional<Amount>();
    const Result<FieldValue> value = ValueConversion::fromWritten(text, ColumnKind::Amount);
    // The order matters: the value is looked at only once the conversion is known to have
    // succeeded, and the amount only once it is known not to be null.
    if (!value.ok() || value.value().isNull() || value.value().amountValue() < Amount())
        return std::nullopt;
    return std::optional<Amount>(value.value().amountValue());
}
}  // namespace

frmPriceList::frmPriceList(QWidget* parent) : QDialog(parent, ProgramWindow::FixedDialog)
{
    BandedDialog::build(this, {"frmPriceList", QStringLiteral("Price List"), QSize(FormWidth, FormHeight), BandHeight,
                               QRect(240, 90, 3000, 420),
                               QRect(FormWidth - PictureWidth - 120, 90, PictureWidth, PictureHeight)});
    FormControls::hint(this,
                       QStringLiteral("A price is kept as soon as its box is left. An empty box has no price."),
                       "Label1", twipsRect(240, 540, 6600, 255));
    buildLines();
    lblStored = FormControls::hint(this, QString(), "lblStored",
                                   twipsRect(FirstColumnLeft, StoredTop, FormWidth - 2 * FirstColumnLeft, BoxHeight));
}

frmPriceList::~frmPriceList()
{
    // Hiding as it goes takes the focus from a box, which would report its
    // editing finished to a window whose lines are gone.
    for (const Line& line : m_lines)
        disconnect(line.box, nullptr, this, nullptr);
}

void frmPriceList::buildLines()
{
    const QList<PricedItem> items = PricedItems::all();
    QList<QWidget*> tabOrder;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The surcharge has to come last in the list, because an item after it would get the same
        // place.
        const PricedItem& item = items[i];
        // The surcharge stands apart from the prices, a row below them.
        const qsizetype place = item.percentage ? i + 1 : i;
        // Places fill a column downwards before the next one starts: place 12 is column 1, row 1,
        // so left is 150 + 3150 = 3300 and top is 1080 + 330 = 1410.
        const int left = FirstColumnLeft + int(place / RowsPerColumn) * ColumnStep;
        const int top = LinesTop + int(place % RowsPerColumn) * RowStep;
        FormControls::caption(this, item.caption, qPrintable(item.labelName), twipsRect(left, top, CaptionWidth, BoxHeight));
        QLineEdit* box = FormControls::box(this, qPrintable(item.boxName),
                                           twipsRect(left + CaptionWidth, top, PriceWidth, BoxHeight));
        m_lines << Line{item, box, QString()};
        tabOrder << box;
        // The index is captured, not a reference to the line, because m_lines is still growing and
        // may move its elements.
        connect(box, &QLineEdit::editingFinished, this, [this, i] { storeChange(m_lines[i]); });
    }
    FormControls::chainTabOrder(tabOrder);
    // Needs at least one item, since first() may not be called on an empty list.
    tabOrder.first()->setFocus();
}

bool frmPriceList::Load()
{
    Outcome step = m_connection.open(AppSettings::connection());
    if (step.ok()) {
        const Result<PriceList> list = PriceListStore::read(m_connection);
        if (list.ok())
            showList(list.value());
        // A failed read is carried into step, so it takes the same way out as a failed open:
        // message, closed connection, false.
        step = list.outcome();
    }
    if (!step.ok()) {
        MessageSeam::showError(this, step.error());
        m_connection.close();
        return false;
    }
    return true;
}

void frmPriceList::showList(const PriceList& list)
{
    for (Line& line : m_lines) {
        std::optional<Amount> amount;
        if (line.item.percentage)
            amount = list.expressSurchargePercent;
        else if (const auto price = list.prices.constFind(line.item.item); price != list.prices.constEnd())
            amount = *price;
        // The stored text is set along with the box, so that leaving an untouched box finds no
        // difference and stores nothing. An item that is missing from the list gets an empty text.
        line.storedText = amount ? amount->toText() : QString();
        BoxText::show(line.box, line.storedText);
    }
}

bool frmPriceList::storeChange(Line& line)
{
    // A message box takes the focus from the box, which may report its
    // editing finished once more while the first report is answered.
    if (m_storing || line.box->text() == line.storedText)
        return true;
    // From here on every return goes through finish, which clears the flag again; a return without
    // it would make all later changes count as already stored.
    m_storing = true;
    const auto finish = [this, &line](bool stored) {
        m_storing = false;
        if (!stored)
            line.box->setFocus();
        return stored;
    };
    const std::optional<std::optional<Amount>> typed = typedPrice(line.box->text());
    // Tests the outer optional only, so an emptied box passes and goes on as "no price".
    if (!typed) {
        MessageSeam::show(this, QLatin1String(line.item.percentage ? SurchargeMessage : PriceMessage));
        return finish(false);
    }
    // The surcharge row always holds a percentage: none is 0.
    const std::optional<Amount> amount = line.item.percentage ? typed->value_or(Amount()) : *typed;
    // The stored text is still the old one when this fails, so the box goes on differing from it
    // and the next attempt tries again.
    if (const Outcome stored = PriceListStore::storeItem(m_connection, line.item.item, amount); !stored.ok()) {
        MessageSeam::showError(this, stored.error());
        return finish(false);
    }
    line.storedText = amount ? amount->toText() : QString();
    // Shows the amount as the program writes it, in place of what was typed. A box holding only
    // blanks, for instance, is stored as no price and becomes empty.
    BoxText::show(line.box, line.storedText);
    QString caption = line.item.caption;
    // A doubled ampersand is how a label's caption shows a single one; the message needs it plain.
    caption.replace(QLatin1String("&&"), QLatin1String("&"));
    lblStored->setText(amount ? QStringLiteral("%1 %2 stored.").arg(caption, line.storedText)
                              : QStringLiteral("%1 no price now.").arg(caption));
    return finish(true);
}

// Stores every line first, as a box still being edited may not have reported its change. The first
// refusal ends the attempt with the window and its connection open; lines before it are already
// stored and are skipped next time.
void frmPriceList::done(int result)
{
    for (Line& line : m_lines) {
        if (!storeChange(line))
            return;
    }
    m_connection.close();
    QDialog::done(result);
}
