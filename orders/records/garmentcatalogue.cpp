/*
 * Builds the fixed tables of garment kinds and free-named items that an order counts, and hands
 * them out as read-only views. Each table joins two sources by position: the screen's texts
 * written here and the column names listed by CustomerTable. The join is done at compile time, so
 * the finished tables need no setup call and can be read at any time. Position is the only link
 * between the two, so their orders must be changed together.
 */
#include "garmentcatalogue.h"

#include "customertable.h"

#include <array>

namespace {
// What the order screen shows of each garment kind, in catalogue order,
// which is the order of the customer table's garment columns.
struct GarmentTexts {
    // The widget names are written out since neither follows from the other: lblSuit2pc goes with
    // txt2pcSuit.
    const char* caption;
    const char* labelName;
    const char* boxName;
    const char* message;
};

// A row belongs to the column at the same position: "Shirt:" is the tenth row and takes the name
// of garments()[9]. Swapping two rows here would still compile but would count one garment in the
// other's column. A row too many does not compile; a missing one does, and leaves null texts in
// the last place.
constexpr std::array<GarmentTexts, CustomerTable::GarmentKinds> garmentTexts{{
    {"Awami Suit Fancy:", "lblAwamiSuitFan", "txtAwamiSuitFan",
     "Enter a Valid Awami Suit Fancy Value! (Either 0 or Any Integer)"},
    {"Awami Suit Contrast:", "lblAwamiSuitCont", "txtAwamiSuitCont",
     "Enter a Valid Awami Suit Contrast Value! (Either 0 or Any Integer)"},
    {"Awami Suit:", "lblAwamiSuit", "txtAwamiSuit",
     "Enter a Valid Awami Suit Value! (Either 0 or Any Integer)"},
    {"Ladies Suit (2PC):", "lblLadiesSuit2pc", "txtLadiesSuit2pc",
     "Enter a Valid Ladies Suit (2PC) Value! (Either 0 or Any Integer)"},
    {"Ladies Shirt:", "lblLadiesShirt", "txtLadiesShirt",
     "Enter a Valid Ladies Shirt Value! (Either 0 or Any Integer)"},
    {"Gharara (2PC):", "lblGharara2pc", "txtGharara2pc",
     "Enter a Valid Gharara (2PC) Value! (Either 0 or Any Integer)"},
    {"Shawl:", "lblShawl", "txtShawl", "Enter a Valid Shawl Value! (Either 0 or Any Integer)"},
    {"Sari && Blouse:", "lblSariBlouse", "txtSariBlouse",
     "Enter a Valid Sari & Blouse Value! (Either 0 or Any Integer)"},
    {"Pullovers:", "lblPullovers", "txtPullovers",
     "Enter a Valid Pullovers Value! (Either 0 or Any Integer)"},
    {"Shirt:", "lblShirt", "txtShirt", "Enter a Valid Shirt Value! (Either 0 or Any Integer)"},
    {"Pant:", "lblPant", "txtPant", "Enter a Valid Pant Value! (Either 0 or Any Integer)"},
    {"Waistcoat:", "lblWaistCoat", "txtWaistCoat",
     "Enter a Valid Waistcoat Value! (Either 0 or Any Integer)"},
    {"2PC Suit:", "lblSuit2pc", "txt2pcSuit", "Enter a Valid 2PC Suit Value! (Either 0 or Any Integer)"},
    {"3 PC Suit:", "lblSuit3PC", "txt3pcSuit", "Enter a Valid 3PC Suit Value! (Either 0 or Any Integer)"},
    {"Coat:", "lblCoat", "txtCoat", "Enter a Valid Coat Value! (Either 0 or Any Integer)"},
    {"Over Coat:", "lblOverCoat", "txtOverCoat",
     "Enter a Valid Overcoat Value! (Either 0 or Any Integer)"},
    {"Achken:", "lblAchken", "txtAchken", "Enter a Valid Achken Value! (Either 0 or Any Integer)"},
    {"Blanket Single:", "lblBlanketSingle", "txtBlanketSingle",
     "Enter a Valid Blanket(Single) Value! (Either 0 or Any Integer)"},
    {"Blanket Double:", "lblBlanketDouble", "txtBlanketDouble",
     "Enter a Valid Blanket(Double) Value! (Either 0 or Any Integer)"},
    {"Tie:", "lblTie", "txtTie", "Enter a Valid Tie Value! (Either 0 or Any Integer)"},
    {"Jacket:", "lblJacket", "txtJacket", "Enter a Valid Jacket Value! (Either 0 or Any Integer)"},
    {"Curtain:", "lblCurtain", "txtCurtain", "Enter a Valid Curtain Value! (Either 0 or Any Integer)"},
    {"Bunyan:", "lblBunyan", "txtBunyan", "Enter a Valid Bunyan Value! (Either 0 or Any Integer)"},
    {"Underwear:", "lblUnderwear", "txtUnderwear",
     "Enter a Valid Underwear Value! (Either 0 or Any Integer)"},
    {"Bed Sheet:", "lblBedSheet", "txtBedSheet",
     "Enter a Valid Bed Sheet Value! (Either 0 or Any Integer)"},
    {"Pillow Cover:", "lblPillowCover", "txtPillowCover",
     "Enter a Valid Pillow Cover Value! (Either 0 or Any Integer)"},
    {"Leather Jacket:", "lblLeatherJaket", "txtLeatherJacket",
     "Enter a Valid Leather Jacket Value! (Either 0 or Any Integer)"},
}};

// Takes the column names from CustomerTable so that they are not spelled a second time here. As
// the result is constexpr, garments() has to be usable at compile time as well.
constexpr std::array<GarmentKind, CustomerTable::GarmentKinds> catalogue = [] {
    std::array<GarmentKind, CustomerTable::GarmentKinds> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const GarmentTexts& texts = garmentTexts[i];
        // The column goes fourth, between the box name and the message. All five fields are of the
        // same pointer type, so the compiler would not notice two of them exchanged.
        kinds[i] = {texts.caption, texts.labelName, texts.boxName, CustomerTable::garments()[i].name, texts.message};
    }
    return kinds;
}();

// Each item has two boxes, and the shorter name is the quantity's: txtOther1Name takes the name,
// txtOther1 the number.
struct OtherItemTexts {
    const char* caption;
    const char* labelName;
    const char* nameBoxName;
    const char* quantityLabelName;
    const char* quantityBoxName;
    const char* quantityMessage;
    const char* nameMessage;
};

constexpr std::array<OtherItemTexts, CustomerTable::OtherItems> otherItemTexts{{
    {"Other1:", "lblOther1", "txtOther1Name", "lblOther1Qty", "txtOther1",
     "Enter a Valid Other1 Quantity Value! (Either 0 or Any Integer)",
     "Enter a Valid Other1 Name Value! (Either 0 or Any Integer)"},
    {"Other2:", "lblOther2", "txtOther2Name", "lblOther2Qty", "txtOther2",
     "Enter a Valid Other2 Quantity Value! (Either 0 or Any Integer)",
     "Enter a Valid Other2 Name Value! (Either 0 or Any Integer)"},
    {"Other3:", "lblOther3", "txtOther3Name", "lblOther3Qty", "txtOther3",
     "Enter a Valid Other3 Quantity Value! (Either 0 or Any Integer)",
     "Enter a Valid Other3 Name Value! (Either 0 or Any Integer)"},
}};

// Joined by position like the garments: the first row of texts gets the name of otherItems()[0],
// and so on.
constexpr std::array<OtherItemLine, CustomerTable::OtherItems> others = [] {
    std::array<OtherItemLine, CustomerTable::OtherItems> lines{};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const OtherItemTexts& texts = otherItemTexts[i];
        // The column stands sixth, ahead of both messages, and the quantity's message comes before
        // the name's. The order must follow the fields of OtherItemLine, since the types would not
        // show a mix-up.
        lines[i] = {texts.caption,         texts.labelName, texts.nameBoxName, texts.quantityLabelName,
                    texts.quantityBoxName, CustomerTable::otherItems()[i].name, texts.quantityMessage,
                    texts.nameMessage};
    }
    return lines;
}();
}  // namespace

std::span<const GarmentKind> GarmentCatalogue::kinds()
{
    // The view points at a table that lasts as long as the program, so callers may keep it, or
    // pointers to its entries, without copying.
    return catalogue;
}

std::span<const OtherItemLine> GarmentCatalogue::otherItems()
{
    return others;
}

QString GarmentCatalogue::nameOf(const GarmentKind& kind)
{
    QString name = QLatin1String(kind.caption);
    // Takes off one colon at the end: "Ladies Suit (2PC):" becomes "Ladies Suit (2PC)". A caption
    // without a colon passes unchanged.
    if (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}
