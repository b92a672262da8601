#pragma once

#include "printjob.h"
#include "printsettings.h"
#include "reportdocument.h"

#include <QDialog>

class PagePreview;
class QBoxLayout;
class QLabel;
class QPushButton;

// The report window: the pages of a report as a print preview, under the
// report's window title, with page turning, zoom, Print (to the printer
// the report's print settings name, or the system's, printjob.h) and Save
// as PDF, which proposes a file named after the report ("Receipt 12.pdf",
// "Employees 2027-01-03 (2).pdf" when that name is taken) in a folder that
// exists. It opens fitted into the screen it opens on, in the middle of it,
// and shows the first page at once; each other page is laid out when it is
// turned to or printed.
class ReportWindow : public QDialog {
    Q_OBJECT

public:
    explicit ReportWindow(ReportDocument document, QWidget* parent = nullptr, PrintSettings printSettings = {});

    const ReportDocument& document() const { return m_document; }
    int currentPage() const;  // 1-based
    void turnTo(int page);

    // Writes the report as a PDF file; a failure shows the error box.
    bool saveAsPdf(const QString& path);

    // Prints the pages as the print settings say; a failure shows the
    // error box. False when nothing was printed.
    bool print();

    // The pages, name and file name the print path is given.
    static PrintJob::Pages printedPages(const ReportDocument& document);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitIntoScreen();
    void choosePdfFile();
    void showPageNumber();

    ReportDocument m_document;
    PrintSettings m_print;
    PagePreview* m_preview = nullptr;
    QLabel* m_pageNumber = nullptr;
    QBoxLayout* m_bars = nullptr;
};
