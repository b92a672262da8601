#pragma once

#include "dataerror.h"
#include "printsettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QWidget;

// One print of a report or the graph, the same way whatever is printed: to
// the printer the report's print settings name (printsettings.h), or the
// system's default; through the print dialog, unless the settings say to
// print without asking; on the page the report is laid out for, whatever
// the dialog's paper, so that a roll's width and length reach the printer.
// The dialog's printing to a file proposes the report's own file name and
// writes the PDF as Save as PDF does (pdffile.h).
class PrintJob {
public:
    struct Pages {
        QString name;      // the print job's name and the PDF's title
        QString fileName;  // "Employees 2027-01-03.pdf"
        // The page the pages are laid out on; none: the printer's page in
        // this orientation, on the settings' paper when they name one.
        std::optional<QPageLayout> layout;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        int pageCount = 1;
        // Paints pages first to last (0-based, -1: to the end); false when a
        // page could not be begun.
        std::function<bool(QPainter& painter, QPagedPaintDevice& device, int first, int last)> paint;
    };

    // Printed (true), or the dialog cancelled (false); a printer the
    // settings name that this computer lacks, or a print that failed, is
    // an error and nothing is printed.
    static Result<bool> print(QWidget* parent, const PrintSettings& settings, const Pages& pages,
                              const QString& dialogName);

    // The page size of a sheet the settings name (A4 for Report).
    static QPageSize::PageSizeId pageSizeOf(PrintSettings::Sheet sheet);
    // The section of the print settings a report file's report reads:
    // "receipt" for each of the receipt's papers, "employees",
    // "expenditures", "daybook", "owed"; any other file its own name
    // without ".rpt".
    static QString settingsSectionOf(const QString& reportFileName);

    // The folder the print dialog's printing to a file proposes.
    static QString printToFileFolder();

    // The folder files are proposed in: the user's documents folder, or the
    // home folder when there is none.
    static QString pdfFolder();
};
