#pragma once

#include "columnspec.h"

#include <array>
#include <cstddef>
#include <span>

// The customer table, one order a row: the one list of its columns. The
// schema catalogue, the order screen's garment catalogue and the demo shop
// take theirs from here, and a test holds both schema files to it.
namespace CustomerTable {
inline constexpr const char* Name = "customer";
// The receipt number, which the database assigns to a new row.
inline constexpr const char* Key = "receipt_no";
inline constexpr std::size_t GarmentKinds = 27;
inline constexpr std::size_t OtherItems = 3;

using K = ColumnKind;

// In the order of the shop's schema file: the order's header, the garment
// counts in catalogue order, the other items (each name ":" quantity in one
// text), the total quantity and the charges.
inline constexpr std::array Columns{
    ColumnSpec{"receipt_no", K::Integer},     ColumnSpec{"cust_name", K::Text},
    ColumnSpec{"address", K::Text},           ColumnSpec{"phone", K::Text},
    ColumnSpec{"order_date", K::Date},        ColumnSpec{"deliv_date", K::Date},
    ColumnSpec{"awami_suit_fan", K::Integer}, ColumnSpec{"awami_suit_con", K::Integer},
    ColumnSpec{"awami_suit", K::Integer},     ColumnSpec{"ladies_suit_2pc", K::Integer},
    ColumnSpec{"ladies_shirt", K::Integer},   ColumnSpec{"gharara_2pc", K::Integer},
    ColumnSpec{"shawl", K::Integer},          ColumnSpec{"sari_blouse", K::Integer},
    ColumnSpec{"pullovers", K::Integer},      ColumnSpec{"shirt", K::Integer},
    ColumnSpec{"pant", K::Integer},           ColumnSpec{"waistcoat", K::Integer},
    ColumnSpec{"suit_2pc", K::Integer},       ColumnSpec{"suit_3pc", K::Integer},
    ColumnSpec{"coat", K::Integer},           ColumnSpec{"over_coat", K::Integer},
    ColumnSpec{"achken", K::Integer},         ColumnSpec{"blanket_single", K::Integer},
    ColumnSpec{"blanket_double", K::Integer}, ColumnSpec{"tie", K::Integer},
    ColumnSpec{"jacket", K::Integer},         ColumnSpec{"curtain", K::Integer},
    ColumnSpec{"bunyan", K::Integer},         ColumnSpec{"underwear", K::Integer},
    ColumnSpec{"bed_sheet", K::Integer},      ColumnSpec{"pillow_cover", K::Integer},
    ColumnSpec{"leather_jaket", K::Integer},  ColumnSpec{"other1", K::Text},
    ColumnSpec{"other2", K::Text},            ColumnSpec{"other3", K::Text},
    ColumnSpec{"tot_qty", K::Integer},        ColumnSpec{"price", K::Amount},
};

// Where the garment counts and the other items stand in Columns.
inline constexpr std::size_t FirstGarment = 6;
inline constexpr std::size_t FirstOtherItem = FirstGarment + GarmentKinds;

constexpr std::span<const ColumnSpec, GarmentKinds> garments()
{
    return std::span(Columns).subspan<FirstGarment, GarmentKinds>();
}

constexpr std::span<const ColumnSpec, OtherItems> otherItems()
{
    return std::span(Columns).subspan<FirstOtherItem, OtherItems>();
}

// The slices hold what their names say: counts, then texts, then the two totals.
static_assert(Columns.size() == FirstOtherItem + OtherItems + 2);
static_assert([] {
    for (const ColumnSpec& column : garments()) {
        if (column.kind != K::Integer)
            return false;
    }
    for (const ColumnSpec& column : otherItems()) {
        if (column.kind != K::Text)
            return false;
    }
    return Columns[FirstGarment - 1].kind == K::Date && Columns[FirstOtherItem + OtherItems].kind == K::Integer;
}());
}  // namespace CustomerTable
