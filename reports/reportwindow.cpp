/*
 * Shows a finished ReportDocument in a print preview and sends it to a printer or a PDF file. The
 * preview and the Print button share one QPrinter and one painting routine, paintPages(), so both
 * draw the same pages; a PDF is written by the document itself. The buttons' actions either drive
 * the preview widget directly or go through turnTo(), which keeps the page in range and refreshes
 * the page label. Dialogs and error boxes go through MessageSeam.
 */
#include "reportwindow.h"

#include "commandbutton.h"
#include "messageseam.h"
#include "programwindow.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStandardPaths>

namespace {
constexpr QSize StartSize(900, 960);
}  // namespace

ReportWindow::ReportWindow(ReportDocument document, QWidget* parent)
    : QDialog(parent), m_document(std::move(document)), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(m_document.title());
    setWindowIcon(ProgramWindow::icon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // The preview draws on this printer, so the document's page layout is set before the preview
    // is made on it.
    m_printer.setPageLayout(m_document.pageLayout());
    m_printer.setDocName(m_document.name());
    m_printer.setCreator(QStringLiteral("Kelmora DB"));

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setZoomMode(QPrintPreviewWidget::FitInView);

    struct Button {
        const char* name;
        const char* caption;
        std::function<void()> action;
    };
    // The order here is the order on the bar, and the names become object names; "cmdNextPage" is
    // also looked for below to place the page label.
    const Button buttons[] = {
        {"cmdPrint", "&Print...", [this] { print(); }},
        {"cmdSavePdf", "Save as P&DF...", [this] { choosePdfFile(); }},
        {"cmdFirstPage", "|<", [this] { turnTo(1); }},
        {"cmdPreviousPage", "<", [this] { turnTo(currentPage() - 1); }},
        {"cmdNextPage", ">", [this] { turnTo(currentPage() + 1); }},
        {"cmdLastPage", ">|", [this] { turnTo(m_document.pageCount()); }},
        {"cmdZoomIn", "Zoom &In", [this] { m_preview->zoomIn(); }},
        {"cmdZoomOut", "Zoom &Out", [this] { m_preview->zoomOut(); }},
        {"cmdWholePage", "&Whole Page", [this] { m_preview->fitInView(); }},
        {"cmdClose", "&Close", [this] { accept(); }},
    };
    auto* bar = new QHBoxLayout;
    for (const Button& button : buttons) {
        auto* widget = new QPushButton(QString::fromUtf8(button.caption), this);
        widget->setObjectName(QLatin1String(button.name));
        // Push buttons in a QDialog are auto-default, so Enter pressed elsewhere in the window
        // could click one of them.
        widget->setAutoDefault(false);
        pressOnEnter(widget);
        connect(widget, &QPushButton::clicked, this, button.action);
        bar->addWidget(widget);
        if (QLatin1String(button.name) == QLatin1String("cmdNextPage")) {
            m_pageNumber = new QLabel(this);
            m_pageNumber->setObjectName(QStringLiteral("lblPageNumber"));
            // The next-page button has just been added, so count() - 1 is its own index and the
            // label lands before it, between "<" and ">".
            bar->insertWidget(bar->count() - 1, m_pageNumber);
        }
    }
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_preview, 1);

    // Connected only after the loop has made m_pageNumber, which showPageNumber() uses without a
    // test.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportWindow::paintPages);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportWindow::showPageNumber);
    resize(StartSize);
    showPageNumber();
}

int ReportWindow::currentPage() const
{
    // At least 1, so that the label and the page buttons start from a page number that fits the
    // 1-based count.
    return std::max(1, m_preview->currentPage());
}

void ReportWindow::paintPages(QPrinter* printer)
{
    QPainter painter(printer);
    // The painter stays open over all pages, and the document calls back for each new one. Leaving
    // the method ends the painter and with it the print job.
    m_document.paintAll(painter, [printer] { return printer->newPage(); });
}

void ReportWindow::print()
{
    // The dialog works on m_printer itself, so the printer and options chosen there are in force
    // when the pages are painted. Cancelling paints nothing.
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(m_document.title());
    if (MessageSeam::execDialog(dialog) == QDialog::Accepted)
        paintPages(&m_printer);
}

QString ReportWindow::pdfFolder()
{
    // The documents folder when there is one; a missing one would be read
    // as a file name in the folder above it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void ReportWindow::choosePdfFile()
{
    QFileDialog dialog(this, QStringLiteral("Save as PDF"), QString(), QStringLiteral("PDF files (*.pdf)"));
    dialog.setDirectory(pdfFolder());
    dialog.selectFile(m_document.fileName());
    dialog.setObjectName(QStringLiteral("SavePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets this one: "Receipt 12" is saved as "Receipt 12.pdf".
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The list is tested before constFirst(), which must not be called on an empty one.
    if (MessageSeam::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveAsPdf(dialog.selectedFiles().constFirst());
}

bool ReportWindow::saveAsPdf(const QString& path)
{
    // Goes through the document and not m_printer, so choices made in the print dialog play no
    // part in the file.
    const Outcome written = m_document.writePdf(path);
    if (!written.ok())
        MessageSeam::showError(this, written.error());
    return written.ok();
}

void ReportWindow::showPageNumber()
{
    m_pageNumber->setText(QStringLiteral("Page %1 of %2").arg(currentPage()).arg(m_document.pageCount()));
}

void ReportWindow::turnTo(int page)
{
    // Callers may ask for a page outside the report: Previous on page 1 asks for 0 and gets 1,
    // Next on page 3 of 3 asks for 4 and gets 3. The inner max keeps the upper bound from falling
    // below 1, as std::clamp is undefined when its bounds cross.
    m_preview->setCurrentPage(std::clamp(page, 1, std::max(1, m_document.pageCount())));
    showPageNumber();
}
