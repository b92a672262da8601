/*
 * Holds two fixed tables that describe the garment lines of an order, one for the named garments
 * and one for the free-named other items, and hands them out as read-only spans. Both tables are
 * compile-time constants with internal linkage, so the two accessors are the way in from
 * elsewhere. Neither accessor computes or copies anything: a caller walks the entries in the order
 * they are written here, and a change to an entry reaches every caller of its accessor.
 */
#include "garmentcatalogue.h"

#include <array>

namespace {
// Position alone gives each string its meaning: caption, label name, box name, column, then the
// message for a bad count. The names follow no common pattern (lblSuit2pc goes with txt2pcSuit and
// suit_2pc, lblAwamiSuitCont with awami_suit_con), so none can be worked out from another and each
// has to be written in full. The doubled ampersand in the Sari caption is Qt's way to show a
// single one where a caption can hold a shortcut; the message has it once. The size is fixed at
// 27: one entry more does not compile, while one fewer leaves an empty entry at the end.
constexpr std::array<GarmentKind, 27> catalogue{{
    {"Awami Suit Fancy:", "lblAwamiSuitFan", "txtAwamiSuitFan", "awami_suit_fan",
     "Enter a Valid Awami Suit Fancy Value! (Either 0 or Any Integer)"},
    {"Awami Suit Contrast:", "lblAwamiSuitCont", "txtAwamiSuitCont", "awami_suit_con",
     "Enter a Valid Awami Suit Contrast Value! (Either 0 or Any Integer)"},
    {"Awami Suit:", "lblAwamiSuit", "txtAwamiSuit", "awami_suit",
     "Enter a Valid Awami Suit Value! (Either 0 or Any Integer)"},
    {"Ladies Suit (2PC):", "lblLadiesSuit2pc", "txtLadiesSuit2pc", "ladies_suit_2pc",
     "Enter a Valid Ladies Suit (2PC) Value! (Either 0 or Any Integer)"},
    {"Ladies Shirt:", "lblLadiesShirt", "txtLadiesShirt", "ladies_shirt",
     "Enter a Valid Ladies Shirt Value! (Either 0 or Any Integer)"},
    {"Gharara (2PC):", "lblGharara2pc", "txtGharara2pc", "gharara_2pc",
     "Enter a Valid Gharara (2PC) Value! (Either 0 or Any Integer)"},
    {"Shawl:", "lblShawl", "txtShawl", "shawl", "Enter a Valid Shawl Value! (Either 0 or Any Integer)"},
    {"Sari && Blouse:", "lblSariBlouse", "txtSariBlouse", "sari_blouse",
     "Enter a Valid Sari & Blouse Value! (Either 0 or Any Integer)"},
    {"Pullovers:", "lblPullovers", "txtPullovers", "pullovers",
     "Enter a Valid Pullovers Value! (Either 0 or Any Integer)"},
    {"Shirt:", "lblShirt", "txtShirt", "shirt", "Enter a Valid Shirt Value! (Either 0 or Any Integer)"},
    {"Pant:", "lblPant", "txtPant", "pant", "Enter a Valid Pant Value! (Either 0 or Any Integer)"},
    {"Waistcoat:", "lblWaistCoat", "txtWaistCoat", "waistcoat",
     "Enter a Valid Waistcoat Value! (Either 0 or Any Integer)"},
    {"2PC Suit:", "lblSuit2pc", "txt2pcSuit", "suit_2pc", "Enter a Valid 2PC Suit Value! (Either 0 or Any Integer)"},
    {"3 PC Suit:", "lblSuit3PC", "txt3pcSuit", "suit_3pc", "Enter a Valid 3PC Suit Value! (Either 0 or Any Integer)"},
    {"Coat:", "lblCoat", "txtCoat", "coat", "Enter a Valid Coat Value! (Either 0 or Any Integer)"},
    {"Over Coat:", "lblOverCoat", "txtOverCoat", "over_coat",
     "Enter a Valid Overcoat Value! (Either 0 or Any Integer)"},
    {"Achken:", "lblAchken", "txtAchken", "achken", "Enter a Valid Achken Value! (Either 0 or Any Integer)"},
    {"Blanket Single:", "lblBlanketSingle", "txtBlanketSingle", "blanket_single",
     "Enter a Valid Blanket(Single) Value! (Either 0 or Any Integer)"},
    {"Blanket Double:", "lblBlanketDouble", "txtBlanketDouble", "blanket_double",
     "Enter a Valid Blanket(Double) Value! (Either 0 or Any Integer)"},
    {"Tie:", "lblTie", "txtTie", "tie", "Enter a Valid Tie Value! (Either 0 or Any Integer)"},
    {"Jacket:", "lblJacket", "txtJacket", "jacket", "Enter a Valid Jacket Value! (Either 0 or Any Integer)"},
    {"Curtain:", "lblCurtain", "txtCurtain", "curtain", "Enter a Valid Curtain Value! (Either 0 or Any Integer)"},
    {"Bunyan:", "lblBunyan", "txtBunyan", "bunyan", "Enter a Valid Bunyan Value! (Either 0 or Any Integer)"},
    {"Underwear:", "lblUnderwear", "txtUnderwear", "underwear",
     "Enter a Valid Underwear Value! (Either 0 or Any Integer)"},
    {"Bed Sheet:", "lblBedSheet", "txtBedSheet", "bed_sheet",
     "Enter a Valid Bed Sheet Value! (Either 0 or Any Integer)"},
    {"Pillow Cover:", "lblPillowCover", "txtPillowCover", "pillow_cover",
     "Enter a Valid Pillow Cover Value! (Either 0 or Any Integer)"},
    {"Leather Jacket:", "lblLeatherJaket", "txtLeatherJacket", "leather_jaket",
     "Enter a Valid Leather Jacket Value! (Either 0 or Any Integer)"},
}};

// These lines have a name box as well as a quantity box, hence eight strings: caption, its label,
// name box, quantity label, quantity box, column, and two messages. The messages come quantity
// first, the reverse of the boxes.
constexpr std::array<OtherItemLine, 3> others{{
    {"Other1:", "lblOther1", "txtOther1Name", "lblOther1Qty", "txtOther1", "other1",
     "Enter a Valid Other1 Quantity Value! (Either 0 or Any Integer)",
     "Enter a Valid Other1 Name Value! (Either 0 or Any Integer)"},
    {"Other2:", "lblOther2", "txtOther2Name", "lblOther2Qty", "txtOther2", "other2",
     "Enter a Valid Other2 Quantity Value! (Either 0 or Any Integer)",
     "Enter a Valid Other2 Name Value! (Either 0 or Any Integer)"},
    {"Other3:", "lblOther3", "txtOther3Name", "lblOther3Qty", "txtOther3", "other3",
     "Enter a Valid Other3 Quantity Value! (Either 0 or Any Integer)",
     "Enter a Valid Other3 Name Value! (Either 0 or Any Integer)"},
}};
}  // namespace

// The span views static storage, so it stays valid for the whole run and needs no owner.
std::span<const GarmentKind> GarmentCatalogue::kinds()
{
    return catalogue;
}

// Same lifetime as kinds(), over the separate table of eight-string lines.
std::span<const OtherItemLine> GarmentCatalogue::otherItems()
{
    return others;
}
