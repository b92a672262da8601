#pragma once

#include "reportdocument.h"

#include <QDialog>
#include <QPrinter>

class QLabel;
class QPrintPreviewWidget;
class QPushButton;

// The report window: the pages of a report as a print preview, under the
// report's window title, with page turning, zoom, Print (to the system's
// printers) and Save as PDF, which proposes a file named after the report
// ("Receipt 12.pdf") in a folder that exists.
class ReportWindow : public QDialog {
    Q_OBJECT

public:
    explicit ReportWindow(ReportDocument document, QWidget* parent = nullptr);

    const ReportDocument& document() const { return m_document; }
    int currentPage() const;  // 1-based

    // Writes the report as a PDF file; a failure shows the error box.
    bool saveAsPdf(const QString& path);

    // The folder Save as PDF opens in: the user's documents folder, or the
    // home folder when there is none.
    static QString pdfFolder();

private:
    void paintPages(QPrinter* printer);
    void print();
    void choosePdfFile();
    void showPageNumber();
    void turnTo(int page);

    ReportDocument m_document;
    QPrinter m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_pageNumber = nullptr;
};
