/*
 * Lays out the order screen and moves an order between its boxes and the record set. The
 * constructor makes the quantity boxes from the garment catalogue; m_garmentBoxes and m_otherLines
 * keep the catalogue's order, and showing, checking, totalling and storing walk them in it.
 * setAddDefaults empties the boxes and starts the helps of a new order (suggested charges, known
 * customers, the advance), and showRecordFields ends them. firstRejectedEntry finds the first
 * entry that cannot be stored, while writeRecordFields sets the fields and hands the advance to
 * the record set. The buttons for tags, notes, history and the receipt work from what the boxes
 * hold.
 */
#include "frmcustomer.h"

#include "activelabel.h"
#include "advancebox.h"
#include "blanks.h"
#include "boxtext.h"
#include "chargesuggester.h"
#include "customeroffer.h"
#include "customertable.h"
#include "daybook.h"
#include "daybookschema.h"
#include "fittingbox.h"
#include "fonts.h"
#include "formcontrols.h"
#include "frmcriteria.h"
#include "frmcustomerorders.h"
#include "frmgarmentnotes.h"
#include "garmentcatalogue.h"
#include "garmentnotes.h"
#include "garmenttags.h"
#include "labelbutton.h"
#include "labelbuttongroup.h"
#include "messageseam.h"
#include "orderrecord.h"
#include "paymentmethods.h"
#include "pricelist.h"
#include "receiptrun.h"
#include "settings.h"
#include "tagprint.h"
#include "twipsrect.h"
#include "valuerules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using FormControls::CaptionColour;

const RecordScreenDesign Design{
    "frmCustomer", "Kelmora ", 7860, 7695, QPoint(1980, 225), "select * from customer", 5400, "Shape2", 1305,
};

// The garment columns, by catalogue number (1-based); the right column ends
// with the other items and the totals.
constexpr int LeftColumn[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 27};
// The three lists together name the numbers 1 to 27 once each. A kind of the catalogue missing
// from them would keep a null box, which the loops over m_garmentBoxes use unchecked. Their order
// is the order on the screen and of the Tab key, not that of storing.
constexpr int MiddleColumn[] = {12, 14, 13, 15, 16, 17, 18, 19, 20, 21, 22};
constexpr int RightColumn[] = {23, 24, 25, 26, 11};

// Places, in twips.
constexpr int HeaderRowTops[] = {180, 570, 960};
constexpr int BoxHeight = 285;
constexpr int GarmentTop = 1440;
// The longest columns have eleven rows: the last begins at 1440 + 10 * 330 = 4740 and ends at
// 5025, just above the buttons at 5055. A twelfth row or a larger step would run into them.
constexpr int GarmentRowStep = 330;
constexpr int CaptionWidth = 1680;
constexpr int QuantityWidth = 540;
constexpr int ColumnLefts[] = {150, 2700, 5160};
// Measured from the caption's left edge, so it must stay above CaptionWidth. In the right column a
// quantity box begins at 5160 + 1700 = 6860 and ends at 7400, inside the form's 7860.
constexpr int CaptionToBox = 1700;
constexpr int OtherCaptionWidth = 660;
constexpr int OtherNameWidth = 840;
constexpr int QtyCaptionWidth = 420;
constexpr int QtyBoxWidth = 540;
constexpr int PictureWidth = 1455;
constexpr int PictureHeight = 855;
// The helps of a new order, on the line below the charges.
constexpr int ExpressWidth = 960;
constexpr int DiscountCaptionWidth = 1080;
constexpr int DiscountWidth = 540;
constexpr int DiscountMaxLength = 6;
// The advance, on the line below them, and the way it is paid, under the
// charges, clear of History; the advance's box and caption stand out to
// their left, below the last garments.
constexpr int AdvanceCaptionWidth = 840;
constexpr int AdvanceWidth = 600;
constexpr int AdvanceMaxLength = 12;
constexpr int AdvanceMethodGap = 60;
constexpr int AdvanceMethodWidth = 1800;

const LabelButtonDesign HistoryDesign{"lblHistory", "&History", "shpHistory", ShapeWidget::Kind::RoundedRectangle,
                                      960, 330};
constexpr QPoint HistoryPlace(6660, 5055);  // over Exit
// Below the garments, clear of the new order's helps (which hide them).
const LabelButtonDesign NotesDesign{"lblNotes", "Note&s", "shpNotes", ShapeWidget::Kind::RoundedRectangle, 1200, 330};
constexpr QPoint NotesPlace(2700, 5055);
const LabelButtonDesign PrintTagsDesign{"lblPrintTags", "Print &Tags", "shpPrintTags", ShapeWidget::Kind::RoundedRectangle,
                                        1200, 330};
constexpr QPoint PrintTagsPlace(3960, 5055);

// A caption's or a box's place on its line.
QRect onLine(int left, int top, int width)
{
    // Lefts, tops and widths are in twips up to this point; the result is what the widgets are
    // placed by. The one height keeps captions and boxes of a row level.
    return twipsRect(left, top, width, BoxHeight);
}
}  // namespace

// The order matters: buildGarmentColumns goes on to the totals and the new order's helps, which
// need the quantity boxes, and the tab order can be chained only when every box in it exists.
frmCustomer::frmCustomer(std::function<void()> showFreshMenu, QWidget* parent)
    : RecordScreen(Design, std::move(showFreshMenu), parent)
{
    buildHeader();
    buildGarmentColumns();
    buildHistoryButton();
    buildTagButtons();
    setTabOrderOfBoxes();
    txtCustName->setFocus();
}

QLabel* frmCustomer::caption(const char* text, const char* name, int left, int top, int width,
                             CaptionColour colour)
{
    return FormControls::caption(this, QString::fromUtf8(text), name, onLine(left, top, width), colour);
}

QLineEdit* frmCustomer::box(const char* name, int left, int top, int width, int maxLength)
{
    return FormControls::box(this, name, onLine(left, top, width), maxLength);
}

void frmCustomer::buildHeader()
{
    constexpr int leftCaption = 180;
    constexpr int leftBox = 1440;
    constexpr int leftBoxWidth = 1140;
    constexpr int rightCaption = 3900;
    constexpr int rightBox = 4680;
    constexpr int rightBoxWidth = 1560;
    constexpr int NameMaxLength = 28;
    constexpr int AddressMaxLength = 48;
    constexpr int PhoneMaxLength = 28;
    constexpr int DateMaxLength = 10;

    // A star marks a box that is read-only, here and at the total quantity. Red captions mark
    // entries that begin empty and that firstRejectedEntry refuses when left so: name, both dates
    // and charges.
    caption("*Receipt No.", "lblReceiptNo", leftCaption, HeaderRowTops[0], 1260);
    txtReceiptNo = box("txtReceiptNo", leftBox, HeaderRowTops[0], leftBoxWidth);
    txtReceiptNo->setReadOnly(true);
    caption("Order Date:", "lblOrderDate", leftCaption, HeaderRowTops[1], 1260, CaptionColour::Red);
    txtOrderDate = box("txtOrderDate", leftBox, HeaderRowTops[1], leftBoxWidth, DateMaxLength);
    caption("Delivery Date:", "lblDelivDate", leftCaption, HeaderRowTops[2], 1260, CaptionColour::Red);
    txtDelivDate = box("txtDelivDate", leftBox, HeaderRowTops[2], leftBoxWidth, DateMaxLength);
    // The hint fits between the two halves of the header: it begins at 1440 + 1140 + 45 = 2625 and
    // ends at 3885, short of the right captions at 3900.
    FormControls::hint(this, QStringLiteral("(MM/DD/YYYY)"), "Label1",
                       onLine(leftBox + leftBoxWidth + 45, HeaderRowTops[2], 1260));

    caption("Name:", "lblCustName", rightCaption, HeaderRowTops[0], 840, CaptionColour::Red);
    txtCustName = box("txtCustName", rightBox, HeaderRowTops[0], rightBoxWidth, NameMaxLength);
    caption("Address:", "lblAddress", rightCaption, HeaderRowTops[1], 840);
    txtAddress = box("txtAddress", rightBox, HeaderRowTops[1], rightBoxWidth, AddressMaxLength);
    caption("Phone:", "lblPhone", rightCaption, HeaderRowTops[2], 840);
    txtPhone = box("txtPhone", rightBox, HeaderRowTops[2], rightBoxWidth, PhoneMaxLength);

    // Placed from the right edge: 7860 - 1455 - 120 = 6285, which is 45 past the end of the name,
    // address and phone boxes at 6240.
    FormControls::bandPicture(this, "Image1",
                              twipsRect(Design.width - PictureWidth - 120, 180, PictureWidth, PictureHeight));
}

void frmCustomer::buildGarmentColumns()
{
    const auto kinds = GarmentCatalogue::kinds();
    // Sized to the catalogue before any box is made, because the columns fill it out of order. A
    // box's index is its catalogue number less one, wherever it stands on the screen, so that
    // index i here and in kinds() mean the same garment.
    m_garmentBoxes.fill(nullptr, qsizetype(kinds.size()));

    auto placeColumn = [&](std::span<const int> items, int left) {
        int top = GarmentTop;
        for (const int number : items) {
            const GarmentKind& kind = kinds[number - 1];
            caption(kind.caption, kind.labelName, left, top, CaptionWidth);
            m_garmentBoxes[number - 1] =
                box(kind.boxName, left + CaptionToBox, top, QuantityWidth, GarmentCatalogue::QuantityMaxLength);
            FittingBox::apply(m_garmentBoxes[number - 1]);
            top += GarmentRowStep;
        }
        // The first free line below the column. After the right column's five garments it is 1440
        // + 5 * 330 = 3090, where the other items begin.
        return top;
    };
    placeColumn(LeftColumn, ColumnLefts[0]);
    placeColumn(MiddleColumn, ColumnLefts[1]);
    int top = placeColumn(RightColumn, ColumnLefts[2]);

    const int left = ColumnLefts[2];
    for (const OtherItemLine& line : GarmentCatalogue::otherItems()) {
        caption(line.caption, line.labelName, left, top, OtherCaptionWidth);
        QLineEdit* name = box(line.nameBoxName, left + OtherCaptionWidth, top, OtherNameWidth);
        caption(GarmentCatalogue::QuantityCaption, line.quantityLabelName,
                left + OtherCaptionWidth + OtherNameWidth + 60, top, QtyCaptionWidth);
        QLineEdit* quantity = box(line.quantityBoxName, left + OtherCaptionWidth + OtherNameWidth + 60 + QtyCaptionWidth,
                                  top, QtyBoxWidth, GarmentCatalogue::QuantityMaxLength);
        FittingBox::apply(quantity);
        // Kept in the order of otherItems(), since firstRejectedEntry pairs the two by index to
        // find the messages. The column goes along for reading and storing.
        m_otherLines << OtherLine{name, quantity, line.column};
        top += GarmentRowStep;
    }
    buildTotals(left, top);
}

void frmCustomer::buildTotals(int left, int top)
{
    // The caption takes the room up to its box.
    constexpr int totalsCaptionWidth = 1260;
    // Caption and box end at 5160 + 1260 + 1320 = 7740, the same right edge as the discount box on
    // the line below.
    constexpr int totalsBoxWidth = 1320;
    caption("*Total Quantity:", "lblTotQty", left, top, totalsCaptionWidth);
    txtTotQty = box("txtTotQty", left + totalsCaptionWidth, top, totalsBoxWidth);
    txtTotQty->setReadOnly(true);
    FittingBox::apply(txtTotQty);
    top += GarmentRowStep;
    caption("Charges:", "lblPrice", left, top, totalsCaptionWidth, CaptionColour::Red);
    txtPrice = box("txtPrice", left + totalsCaptionWidth, top, totalsBoxWidth);
    FittingBox::apply(txtPrice);
    // One row below the charges. Both totals boxes are made by now, and the charge suggester is
    // given txtPrice there.
    buildNewOrderHelps(left, top + GarmentRowStep);
}

void frmCustomer::buildNewOrderHelps(int left, int top)
{
    chkExpress = new QCheckBox(QStringLiteral("Exp&ress"), this);
    chkExpress->setObjectName(QStringLiteral("chkExpress"));
    chkExpress->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, true));
    chkExpress->setGeometry(onLine(left, top, ExpressWidth));
    QLabel* discountCaption = caption("Discount %:", "lblDiscount", left + ExpressWidth, top, DiscountCaptionWidth);
    txtDiscount = box("txtDiscount", left + ExpressWidth + DiscountCaptionWidth, top, DiscountWidth, DiscountMaxLength);

    // Each quantity box is paired with its order column, the name by which the suggester asks for
    // its price. Both lists must be filled before this point, as the suggester connects to the
    // boxes in its constructor and keeps its own copy of the pairs.
    QList<ChargeSuggester::CountBox> counts;
    const auto kinds = GarmentCatalogue::kinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        counts << ChargeSuggester::CountBox{QLatin1String(kinds[i].column), m_garmentBoxes[qsizetype(i)]};
    for (const OtherLine& line : m_otherLines)
        counts << ChargeSuggester::CountBox{QLatin1String(line.column), line.quantity};
    m_chargeSuggester = new ChargeSuggester({txtPrice, chkExpress, discountCaption, txtDiscount}, counts, this);

    // The connection is handed over as a function, so it is asked for at each lookup and not held
    // from the time the screen is built. The advance box gets its own in the same way.
    m_customerOffer = new CustomerOffer(txtPhone, [this]() -> Connection& { return connection(); }, this);
    connect(m_customerOffer, &CustomerOffer::chosen, this, &frmCustomer::fillChosenCustomer);

    const int advanceTop = top + GarmentRowStep;
    // Worked out leftwards from the History button: the method box begins at 6660 - 60 - 1800 =
    // 4800 and the advance's caption at 4800 - 60 - 600 - 840 = 3300. Moving History moves them
    // all.
    const int methodLeft = HistoryPlace.x() - AdvanceMethodGap - AdvanceMethodWidth;
    const int advanceLeft = methodLeft - AdvanceMethodGap - AdvanceWidth - AdvanceCaptionWidth;
    QLabel* advanceCaption = caption("Advance:", "lblAdvance", advanceLeft, advanceTop, AdvanceCaptionWidth);
    txtAdvance = box("txtAdvance", advanceLeft + AdvanceCaptionWidth, advanceTop, AdvanceWidth, AdvanceMaxLength);
    cboAdvanceMethod = new QComboBox(this);
    cboAdvanceMethod->setObjectName(QStringLiteral("cboAdvanceMethod"));
    cboAdvanceMethod->setFont(txtAdvance->font());
    cboAdvanceMethod->setGeometry(onLine(methodLeft, advanceTop, AdvanceMethodWidth));
    m_advanceBox = new AdvanceBox(advanceCaption, txtAdvance, cboAdvanceMethod,
                                  [this]() -> Connection& { return connection(); }, this);
}

void frmCustomer::buildHistoryButton()
{
    auto* history = new LabelButton(this, HistoryDesign, HistoryPlace);
    // Lit and put out with the screen's own label buttons, one at a time.
    if (auto* group = findChild<LabelButtonGroup*>())
        group->add(history);
    connect(history, &LabelButton::clicked, this, &frmCustomer::History);
}

void frmCustomer::buildTagButtons()
{
    // A counter that prints no tags shows the screen as it always was; one
    // whose setting cannot be read shows them, to say why at the click.
    const Result<TagSettings> tags = TagSettings::read();
    // Settled once, as the screen is built; a setting changed later counts from the next time the
    // screen is opened.
    m_tagsOffered = !tags.ok() || tags.value().setUp();
    const std::pair<const LabelButtonDesign&, QPoint> designs[] = {{NotesDesign, NotesPlace},
                                                                   {PrintTagsDesign, PrintTagsPlace}};
    for (const auto& [design, place] : designs) {
        auto* made = new LabelButton(this, design, place);
        if (auto* group = findChild<LabelButtonGroup*>())
            group->add(made);
        m_tagButtons << made;
    }
    // The indexes follow the order of the designs above: notes first, then tags.
    connect(m_tagButtons[0], &LabelButton::clicked, this, &frmCustomer::Notes);
    connect(m_tagButtons[1], &LabelButton::clicked, this, &frmCustomer::PrintTags);
    // Hidden until showRecordFields has an order to show.
    showTagButtons(false);
}

// A label button is drawn by two widgets, its shape and its label, so both are switched. Asking
// for them to be shown does nothing at a counter where m_tagsOffered is false.
void frmCustomer::showTagButtons(bool shown)
{
    for (LabelButton* button : m_tagButtons) {
        button->shape()->setVisible(shown && m_tagsOffered);
        button->label()->setVisible(shown && m_tagsOffered);
    }
}

// Gives the receipt number that tags and notes are filed under, or tells the operator to store the
// order and gives nothing. Callers need only return then, since the message has been shown.
std::optional<qint64> frmCustomer::storedReceipt()
{
    bool whole = false;
    const qint64 receiptNo = TrimBlanks(txtReceiptNo->text()).toLongLong(&whole);
    // Empty text or text that is no whole number leaves whole false, and 0 or a negative number is
    // refused too. Add mode is tested by itself, so a number in the box does not count while a new
    // order is typed.
    if (addMode() || !whole || receiptNo <= 0) {
        MessageSeam::show(this, QStringLiteral("Store the order first: its tags and notes follow its receipt number."));
        return std::nullopt;
    }
    return receiptNo;
}

void frmCustomer::PrintTags()
{
    const std::optional<qint64> receiptNo = storedReceipt();
    if (!receiptNo)
        return;
    const Result<TagPrint> print = TagPrint::of(connection(), *receiptNo);
    // Reading the tags and showing them end in one outcome, so a failure of either is reported in
    // one place. The values are touched only when the reading went well.
    const Outcome shown = print.ok() ? ReportEngine::showSupplied(print.value().reportFile, QLatin1String(TagPrint::WindowTitle),
                                                                  print.value().shop, print.value().rows, this)
                                     : print.outcome();
    if (!shown.ok())
        MessageSeam::showSlipOrError(this, shown.error());
}

void frmCustomer::Notes()
{
    const std::optional<qint64> receiptNo = storedReceipt();
    if (!receiptNo)
        return;
    const Result<bool> there = GarmentNotes::available(connection());
    // An error of the first question is carried into tags, so the one test below covers both. Past
    // it, there.value() can be read as well.
    const Result<OrderTags> tags = there.ok() ? GarmentTags::of(connection(), *receiptNo) : Result<OrderTags>(there.error());
    if (!tags.ok()) {
        MessageSeam::showError(this, tags.error());
        return;
    }
    // Asked only after errors are ruled out: a missing table is an answer, not a failure, and gets
    // advice in place of the error box.
    if (!there.value()) {
        MessageSeam::show(this, QStringLiteral("This shop's database has no table for the garments' notes yet. To add "
                                               "it, run: kelmora-admin upgrade"));
        return;
    }
    if (tags.value().kinds.isEmpty()) {
        MessageSeam::show(this, QStringLiteral("Receipt %1 counts no pieces: there is nothing to note.").arg(*receiptNo));
        return;
    }
    const Result<GarmentNotes::Notes> notes = GarmentNotes::of(connection(), *receiptNo);
    if (!notes.ok()) {
        MessageSeam::showError(this, notes.error());
        return;
    }
    // The dialog has its own type for a garment kind, so the column and name of each kind on the
    // order are copied over.
    QList<frmGarmentNotes::Kind> kinds;
    for (const auto& [column, name] : tags.value().kinds)
        kinds << frmGarmentNotes::Kind{column, name};
    frmGarmentNotes dialog(*receiptNo, kinds, notes.value(), this);
    // A failed store leaves the dialog with what was typed, to try again.
    while (MessageSeam::execDialog(dialog) == QDialog::Accepted) {
        // The notes are taken from the dialog again at each pass, so a second try stores what was
        // changed after the failure. Leaving the dialog without accepting ends the loop with
        // nothing stored.
        const Outcome stored = GarmentNotes::store(connection(), *receiptNo, dialog.notes());
        if (stored.ok())
            return;
        MessageSeam::showError(this, stored.error());
    }
}

void frmCustomer::startNewOrderHelps()
{
    // A new order has no receipt number yet, and storedReceipt would refuse both buttons.
    showTagButtons(false);
    // The price list as it is now: it may have been changed since the
    // screen opened. One that cannot be read leaves the charges to the
    // operator, as without one; so does a rounding that cannot be read.
    const Result<PriceList> list = PriceListStore::read(connection());
    // A list that could not be read passes its error on, so shop.ok() below vouches for both and
    // list.value() is read only then. The suggester also stays off for a list that is empty.
    const Result<ShopSettings> shop = list.ok() ? ShopSettings::read(connection()) : Result<ShopSettings>(list.error());
    m_chargeSuggester->start(shop.ok() ? std::optional<PriceList>(list.value()) : std::nullopt,
                             shop.ok() ? shop.value().rounding() : ChargeRounding::Paisa);
    m_customerOffer->setActive(true);
    // A shop without the day book, or whose tables cannot be told, takes
    // orders without an advance; one whose methods cannot be read takes it
    // in cash.
    const Result<bool> dayBook = DayBookSchema::isInstalled(connection());
    const bool withDayBook = dayBook.ok() && dayBook.value();
    // The methods are asked for only with the day book there. An empty list, whether from a failed
    // reading or from no day book, makes the advance box offer cash alone.
    const Result<QStringList> methods = withDayBook ? PaymentMethods::read(connection()) : Result<QStringList>(QStringList());
    m_advanceBox->start(withDayBook, methods.ok() ? methods.value() : QStringList());
}

// Safe to repeat when no new order is being typed. Besides hiding the helps it clears the
// discount, the express tick and the advance, so nothing typed for one order is left for the next.
void frmCustomer::endNewOrderHelps()
{
    m_chargeSuggester->stop();
    m_customerOffer->setActive(false);
    m_advanceBox->stop();
}

void frmCustomer::fillChosenCustomer(const KnownCustomer& customer)
{
    // Only these three boxes are replaced; dates, counts and charges stay as the operator typed
    // them.
    BoxText::show(txtCustName, customer.name);
    BoxText::show(txtAddress, customer.address);
    BoxText::show(txtPhone, customer.phone);
}

void frmCustomer::History()
{
    // The orders of the customer shown (or being typed): by phone when it
    // has one, else by name.
    frmCustomerOrders orders(this);
    if (!orders.Load())
        return;
    // A phone of blanks alone counts as none, and the search then goes by name. The phone is
    // looked for without its outer blanks, the name just as it stands in the box.
    const QString phone = txtPhone->text().trimmed();
    if (!phone.isEmpty())
        orders.lookFor(frmCustomerOrders::By::Phone, phone);
    else
        orders.lookFor(frmCustomerOrders::By::Name, txtCustName->text());
    MessageSeam::execDialog(orders);
}

void frmCustomer::setTabOrderOfBoxes()
{
    // The name comes before the dates although it stands to their right. The garments follow down
    // each column in turn, from the same lists that placed them, so a garment moved in a list
    // keeps its Tab order right.
    QList<QWidget*> order{txtCustName, txtOrderDate, txtDelivDate, txtAddress, txtPhone};
    for (const int number : LeftColumn)
        order << m_garmentBoxes[number - 1];
    for (const int number : MiddleColumn)
        order << m_garmentBoxes[number - 1];
    for (const int number : RightColumn)
        order << m_garmentBoxes[number - 1];
    for (const OtherLine& line : m_otherLines)
        order << line.name << line.quantity;
    // The helps of a new order follow the charges; hidden, the focus passes them.
    order << txtTotQty << txtPrice << chkExpress << txtDiscount << txtAdvance << cboAdvanceMethod;
    // The boxes that take no part in typing an order come last, the read-only receipt number among
    // them.
    order << criteriaButton() << normalizeButton() << txtReceiptNo << recordNumberBox();
    FormControls::chainTabOrder(order);
}

Result<qint32> frmCustomer::CalculateTotQty() const
{
    // Works on the texts in the boxes, not on the stored row, so it counts what is on the screen
    // now. Of the other items only the quantities go in, not the names.
    QStringList texts;
    for (const QLineEdit* box : m_garmentBoxes)
        texts << box->text();
    for (const OtherLine& line : m_otherLines)
        texts << line.quantity->text();
    return OrderRecord::CalculateTotQty(texts);
}

Outcome frmCustomer::showRecordFields()
{
    // Done before anything is read, so the helps of a new order are gone even when a column below
    // fails. The first failure ends the filling, and the boxes after it keep what they held.
    endNewOrderHelps();
    showTagButtons(true);
    const RecordSet& set = recordSet();
    const std::pair<QLineEdit*, const char*> header[] = {
        {txtReceiptNo, "receipt_no"}, {txtCustName, "cust_name"},   {txtAddress, "address"},
        {txtPhone, "phone"},          {txtOrderDate, "order_date"}, {txtDelivDate, "deliv_date"},
    };
    for (const auto& [box, column] : header) {
        if (const Outcome shown = FormControls::showText(box, set, QLatin1String(column)); !shown.ok())
            return shown;
    }
    const auto kinds = GarmentCatalogue::kinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (const Outcome shown = FormControls::showText(m_garmentBoxes[qsizetype(i)], set, QLatin1String(kinds[i].column));
            !shown.ok())
            return shown;
    }
    for (const OtherLine& line : m_otherLines) {
        const Result<FieldValue> value = set.field(QLatin1String(line.column));
        if (!value.ok())
            return value.error();
        const QString stored = value.value().toTextOrEmpty();
        // One column holds both the quantity and the name of an other item, as writeRecordFields
        // joined them. An empty column is not taken apart: both boxes are shown empty.
        BoxText::show(line.quantity, stored.isEmpty() ? QString() : OrderRecord::GetOtherQty(stored));
        BoxText::show(line.name, stored.isEmpty() ? QString() : OrderRecord::GetOtherName(stored));
    }
    if (const Outcome shown = FormControls::showText(txtTotQty, set, QStringLiteral("tot_qty")); !shown.ok())
        return shown;
    return FormControls::showText(txtPrice, set, QStringLiteral("price"));
}

// Gives the message of the first entry that fails, so the order of the tests decides what the
// operator is told when several are wrong: name, dates, charges, garments, other items, advance.
std::optional<QString> frmCustomer::firstRejectedEntry()
{
    // Empty text is refused outright, so a quantity box must hold at least the 0 that
    // setAddDefaults put there.
    const auto notNumeric = [](const QLineEdit* box) { return box->text().isEmpty() || !IsNumericText(box->text()); };
    const auto notDate = [](const QLineEdit* box) { return box->text().isEmpty() || !IsDateText(box->text()); };

    // A name that is only a number, such as 123, is refused like an empty one.
    if (txtCustName->text().isEmpty() || IsNumericText(txtCustName->text()))
        return QLatin1String(NameMessage);
    if (notDate(txtOrderDate) || notDate(txtDelivDate))
        return QLatin1String(DateMessage);
    if (notNumeric(txtPrice))
        return QLatin1String(PriceMessage);
    const auto kinds = GarmentCatalogue::kinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (notNumeric(m_garmentBoxes[qsizetype(i)]))
            return QString::fromUtf8(kinds[i].message);
    }
    const auto others = GarmentCatalogue::otherItems();
    for (std::size_t i = 0; i < others.size(); ++i) {
        const OtherLine& line = m_otherLines[qsizetype(i)];
        if (notNumeric(line.quantity))
            return QString::fromUtf8(others[i].quantityMessage);
        // A name is needed only for a quantity above 0: 2 with no name is refused, 0 with no name
        // passes. The quantity has already passed as a number.
        if (LocaleNumber(line.quantity->text()).value_or(0) > 0 && line.name->text().isEmpty())
            return QString::fromUtf8(others[i].nameMessage);
    }
    // Tested last, when the charges it is measured against are known to be a number. It has
    // nothing to say while the advance box is off.
    return m_advanceBox->rejection(txtPrice->text());
}

// Sets every column from its box and stops at the first one that fails. The receipt number is left
// out, being the database's to give and not the operator's.
Outcome frmCustomer::writeRecordFields()
{
    RecordSet& set = recordSet();
    const std::pair<const char*, QLineEdit*> header[] = {
        {"cust_name", txtCustName}, {"address", txtAddress},       {"phone", txtPhone},
        {"order_date", txtOrderDate}, {"deliv_date", txtDelivDate},
    };
    for (const auto& [column, box] : header) {
        if (const Outcome written = set.setField(QLatin1String(column), box->text()); !written.ok())
            return written;
    }
    const auto kinds = GarmentCatalogue::kinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Text that gives no count is stored as 0.
        const double count = OrderRecord::flooredCount(m_garmentBoxes[qsizetype(i)]->text()).value_or(0);
        if (const Outcome written = set.setField(QLatin1String(kinds[i].column), count); !written.ok())
            return written;
    }
    for (const OtherLine& line : m_otherLines) {
        const double count = OrderRecord::flooredCount(line.quantity->text()).value_or(0);
        // Joined into the single column that showRecordFields takes apart again with GetOtherQty
        // and GetOtherName; a change to one side needs the other.
        const QString joined = OrderRecord::joinOtherItem(line.name->text(), count);
        if (const Outcome written = set.setField(QLatin1String(line.column), joined); !written.ok())
            return written;
    }
    // Counted anew from the quantity boxes. The total's own box is no source: it is read-only, and
    // setAddDefaults leaves it empty.
    const Result<qint32> total = CalculateTotQty();
    if (!total.ok())
        return total.error();
    if (const Outcome written = set.setField(QStringLiteral("tot_qty"), total.value()); !written.ok())
        return written;
    if (const Outcome written = set.setField(QStringLiteral("price"), txtPrice->text()); !written.ok())
        return written;
    // Comes last, once the row's fields are all set, because the advance is to be stored together
    // with that row. For an order that was shown and then changed the advance box is off, and this
    // does nothing.
    return m_advanceBox->writeWithNewOrder(set, txtPrice->text());
}

void frmCustomer::setAddDefaults()
{
    for (QLineEdit* box : {txtReceiptNo, txtCustName, txtAddress, txtPhone, txtOrderDate, txtDelivDate})
        box->clear();
    // Zeros and not empty boxes, because firstRejectedEntry refuses an empty quantity: the
    // operator types only the garments that were brought.
    for (QLineEdit* box : m_garmentBoxes)
        box->setText(QStringLiteral("0"));
    for (const OtherLine& line : m_otherLines) {
        line.quantity->setText(QStringLiteral("0"));
        line.name->clear();
    }
    txtTotQty->clear();
    txtPrice->clear();
    // After the clearing, since the charge suggester expects to start with an empty Charges box.
    startNewOrderHelps();
}

QWidget* frmCustomer::firstBox()
{
    // The box that also has the focus when the screen opens and heads the tab order.
    return txtCustName;
}

// Money taken for the order stays in the day book after it is deleted: the
// question says so first, so that it can be given back. When the payments
// cannot be read the question is asked as it always was, and the delete
// itself meets the database's failure; the payments stay refundable.
Result<QString> frmCustomer::deleteQuestion()
{
    // The plain question is made first, as every early return below gives it unchanged.
    const Result<QString> question = RecordScreen::deleteQuestion();
    const Result<FieldValue> receipt = recordSet().field(QLatin1String(CustomerTable::Key));
    // Without a whole receipt number there is nothing to look payments up by.
    if (!receipt.ok() || receipt.value().isNull() || receipt.value().kind() != ColumnKind::Integer)
        return question;
    const Result<bool> installed = DayBookSchema::isInstalled(connection());
    if (!installed.ok() || !installed.value())
        return question;
    const qint64 receiptNo = receipt.value().integerValue();
    const Result<Amount> paid = DayBook(connection()).paidFor(receiptNo);
    // Payments that come to zero or less add nothing to the question. With more, a line naming the
    // amount and the receipt is put before it.
    if (!paid.ok() || paid.value() <= Amount())
        return question;
    return QStringLiteral("Rs.%1 was paid on receipt %2.\n").arg(paid.value().toText()).arg(receiptNo)
           + question.value();
}

void frmCustomer::openSearchDialog()
{
    // The screen is passed twice: as the one that receives the search's filter, and as the
    // dialog's parent. That is why the dialog's result is not looked at afterwards.
    frmCriteria dialog(*this, this);
    MessageSeam::execDialog(dialog);
}

void frmCustomer::Report()
{
    // The receipt of the order shown, by its receipt number; the first
    // failing step ends it with the error box.
    const Outcome step = ReceiptRun::run(CReportCust, AppSettings::connection(), txtReceiptNo->text());
    if (!step.ok())
        MessageSeam::showError(this, step.error());
}
