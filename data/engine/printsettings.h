#pragma once

#include "dataerror.h"

#include <QString>

// Where a counter prints each report: a section of the settings file
// (settings.h) named after the report ("[receipt]", "[employees]",
// "[graph]", ...) may name the printer it goes to, the sheet it is printed
// on and whether it is printed without asking:
//
//   [employees]
//   printer=Office-Laser
//   paper=A4
//
//   [receipt]
//   printer=Counter-Roll
//   print_without_asking=yes
//
// Nothing set: the print dialog opens on the system's default printer and
// every report keeps its own page. The receipt's paper is the receipt's own
// setting (receiptsettings.h), so paper is not read for it.
struct PrintSettings {
    enum class Sheet { Report, A3, A4, A5, Letter, Legal };

    QString printer;             // empty: the system's default, in the print dialog
    Sheet paper = Sheet::Report;  // Report: the page the report file names
    bool withoutAsking = false;  // with a printer: print there with no dialog

    static constexpr const char* Receipt = "receipt";

    // The section of a report; a value that cannot be read is refused with
    // the key, the value and what it may be.
    static Result<PrintSettings> read(const QString& report);
    static Outcome write(const QString& report, const PrintSettings& settings);

    // "A4", "Letter", ...; empty for Report.
    static QString sheetText(Sheet sheet);

    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};
