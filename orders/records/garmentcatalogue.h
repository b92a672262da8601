#pragma once

#include <QString>

#include <span>

// One of the 27 garment kinds an order counts, in catalogue order: the
// caption and quantity box on the order screen, the column it is kept in (as
// CustomerTable lists it) and the message shown when its box does not hold a
// number.
struct GarmentKind {
    const char* caption;
    const char* labelName;
    const char* boxName;
    const char* column;
    const char* message;
};

// One of the three free-named items: a name box and a quantity box kept
// together in one text column as name ":" quantity.
struct OtherItemLine {
    const char* caption;
    const char* labelName;
    const char* nameBoxName;
    const char* quantityLabelName;
    const char* quantityBoxName;
    const char* column;
    const char* quantityMessage;
    const char* nameMessage;
};

namespace GarmentCatalogue {
constexpr int QuantityMaxLength = 4;
constexpr const char* QuantityCaption = "QTY:";

std::span<const GarmentKind> kinds();
// A kind's name without its caption's colon, as tags and notes print it ("Shirt").
QString nameOf(const GarmentKind& kind);
std::span<const OtherItemLine> otherItems();
}  // namespace GarmentCatalogue
