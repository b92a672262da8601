#pragma once

#include "dataerror.h"

#include <QString>

// How the counter prints its receipts: the settings' [receipt] section, kept
// in the settings file beside the connection settings (settings.h). paper is
// A5 (a page), 80mm or 58mm (a receipt roll); copies is 1 (the customer's)
// or 2 (the customer's and the shop's). An absent value takes its default:
// one copy on A5.
struct ReceiptSettings {
    enum class Paper { A5, Roll80, Roll58 };

    Paper paper = Paper::A5;
    int copies = 1;

    // The section as the file holds it; a value that is none of the above
    // is refused with the key, the value and what it may be.
    static Result<ReceiptSettings> read();
    // Writes the section, the rest of the file kept (the tests, a shop's
    // own tools), and fails when the file did not take it.
    static Outcome write(const ReceiptSettings& settings);

    // "A5", "80mm", "58mm": the value the file holds for a paper.
    static QString paperText(Paper paper);

    friend bool operator==(const ReceiptSettings&, const ReceiptSettings&) = default;
};
