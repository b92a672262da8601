#pragma once

#include "dataerror.h"
#include "garmenttags.h"
#include "reportquery.h"
#include "shopsettings.h"
#include "tagsettings.h"

#include <QString>

class Connection;

// What the tags of one order are printed from: the report file of the
// counter's labels, a row for every piece, and the shop's settings the
// tags name. The screen hands them to the report engine.
struct TagPrint {
    static constexpr const char* WindowTitle = "Tags";
    // The columns of the rows, which the tag files print.
    // receipt_piece: the receipt number and the piece on one line, for a small label.
    static constexpr const char* Columns[] = {"receipt_no", "piece", "receipt_piece", "garment", "cust_name", "delivery", "note"};
    static constexpr const char* ExpressMark = "EXPRESS";

    QString reportFile;
    ReportRows rows;
    ShopSettings shop;

    // tag-50x25.rpt or tag-62mm.rpt.
    static QString reportFileFor(TagSettings::Label label);
    static ReportRows rowsOf(const OrderTags& tags);
    // The counter's labels, the order's pieces and the shop; the counter
    // printing no tags is told how to set them up.
    static Result<TagPrint> of(Connection& connection, qint64 receiptNo);
};
