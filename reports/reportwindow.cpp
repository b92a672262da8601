/*
 * Puts a report document behind a page preview and routes the buttons to printing, PDF writing,
 * page turning and zooming. The constructor makes the buttons from a table, sets them out in two
 * bars and fits the window into the screen; showEvent centres it again once the frame's size can
 * be measured. The preview holds the current page, and the page label is refreshed from it, both
 * by its signal and by turnTo. Failures to print or save end in an error box here, so callers get
 * just a bool.
 */
#include "reportwindow.h"

#include "commandbutton.h"
#include "messageseam.h"
#include "pagepreview.h"
#include "pdffile.h"
#include "programwindow.h"

#include <QBoxLayout>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr QSize StartSize(900, 960);
// Room left on the screen for the frame and title bar the window system adds.
constexpr QSize FrameAllowance(16, 48);
}  // namespace

// The parameter is moved into m_document, so the body has to read the member.
ReportWindow::ReportWindow(ReportDocument document, QWidget* parent, PrintSettings printSettings)
    : QDialog(parent), m_document(std::move(document)), m_print(std::move(printSettings))
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(m_document.title());
    setWindowIcon(ProgramWindow::icon());
    // Set before the window is shown, because changing the flags of a visible widget hides it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    m_preview = new PagePreview(m_document, this);
    m_preview->setObjectName(QStringLiteral("preview"));

    // The names become object names, and the loop below also looks for two of them to place the
    // page label and to change bars. The order of the table is the order on the screen.
    struct Button {
        const char* name;
        const char* caption;
        std::function<void()> action;
    };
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
    // The buttons stand in one row, or in two where the screen is narrower
    // (fitIntoScreen): printing and turning the pages, then the view's.
    auto* pageBar = new QHBoxLayout;
    auto* viewBar = new QHBoxLayout;
    QHBoxLayout* bar = pageBar;
    for (const Button& button : buttons) {
        auto* widget = new QPushButton(QString::fromUtf8(button.caption), this);
        widget->setObjectName(QLatin1String(button.name));
        // Push buttons in a dialog are auto-default otherwise, and Enter pressed elsewhere could
        // set one off.
        widget->setAutoDefault(false);
        pressOnEnter(widget);
        connect(widget, &QPushButton::clicked, this, button.action);
        if (QLatin1String(button.name) == QLatin1String("cmdZoomIn"))
            bar = viewBar;
        bar->addWidget(widget);
        if (QLatin1String(button.name) == QLatin1String("cmdNextPage")) {
            m_pageNumber = new QLabel(this);
            m_pageNumber->setObjectName(QStringLiteral("lblPageNumber"));
            // The next-page button has just been added as the fifth item, so index 4 puts the
            // label between it and the previous-page button.
            bar->insertWidget(bar->count() - 1, m_pageNumber);
        }
    }
    viewBar->addStretch();
    m_bars = new QBoxLayout(QBoxLayout::LeftToRight);
    m_bars->addLayout(pageBar);
    m_bars->addLayout(viewBar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_bars);
    layout->addWidget(m_preview, 1);

    connect(m_preview, &PagePreview::currentPageChanged, this, &ReportWindow::showPageNumber);
    // Needs m_bars and the layout in place, as showPageNumber needs the label made in the loop.
    fitIntoScreen();
    showPageNumber();
    m_preview->setFocus();
}

int ReportWindow::currentPage() const
{
    // A preview that reports no page yet counts as being on page 1.
    return std::max(1, m_preview->currentPage());
}

PrintJob::Pages ReportWindow::printedPages(const ReportDocument& document)
{
    PrintJob::Pages pages;
    pages.name = document.name();
    pages.fileName = document.fileName();
    pages.layout = document.pageLayout();
    pages.pageCount = document.pageCount();
    // The document is captured by reference and must live until the pages have been painted;
    // print() passes the window's own member.
    pages.paint = [&document](QPainter& painter, QPagedPaintDevice& device, int first, int last) {
        return document.paintOn(painter, device, first, last);
    };
    return pages;
}

bool ReportWindow::print()
{
    const Result<bool> printed =
        PrintJob::print(this, m_print, printedPages(m_document), QStringLiteral("dlgPrintReport"));
    // A result that is ok but false means nothing was printed without an error, so no box appears.
    if (!printed.ok()) {
        MessageSeam::showError(this, printed.error());
        return false;
    }
    return printed.value();
}

// Within the screen's free area, less room for the window's frame, in the
// middle of it; on the screen of the window it stands over, or else the
// one the pointer is on.
void ReportWindow::fitIntoScreen()
{
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::screenAt(QCursor::pos());
    // screenAt gives null when the pointer is on no screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(StartSize);
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize fits = room.size() - FrameAllowance;
    // Measured while the bars still stand side by side. The left margin counts twice, for both
    // sides.
    if (m_bars->sizeHint().width() + 2 * layout()->contentsMargins().left() > fits.width())
        m_bars->setDirection(QBoxLayout::TopToBottom);
    // On a free area of 800 by 600 the window gets 784 by 552; on 1920 by 1080 it keeps its 900 by
    // 960.
    const QSize size = StartSize.boundedTo(fits);
    QRect place(QPoint(0, 0), size);
    place.moveCenter(room.center());
    setGeometry(place);
}

void ReportWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Now that the frame is known: its middle on the screen's, kept on it.
    if (!screen())
        return;
    const QRect room = screen()->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(room.center());
    // Top and left win over centring: a frame 40 pixels taller than the screen starts at the top
    // and runs over at the bottom, which keeps the title bar in reach.
    frame.moveTop(std::max(frame.top(), room.top()));
    frame.moveLeft(std::max(frame.left(), room.left()));
    // move() places the frame's corner, while setGeometry in fitIntoScreen places the area inside
    // the frame.
    move(frame.topLeft());
}

void ReportWindow::choosePdfFile()
{
    QFileDialog dialog(this, QStringLiteral("Save as PDF"), QString(), QStringLiteral("PDF files (*.pdf)"));
    const QString folder = PrintJob::pdfFolder();
    dialog.setDirectory(folder);
    dialog.selectFile(PdfFile::unusedName(folder, m_document.fileName()));
    dialog.setObjectName(QStringLiteral("SavePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The empty check comes before constFirst, which needs at least one file.
    if (MessageSeam::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveAsPdf(dialog.selectedFiles().constFirst());
}

bool ReportWindow::saveAsPdf(const QString& path)
{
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
    m_preview->setCurrentPage(page);
    // Refreshed here too, so that the label does not depend on the preview's signal.
    showPageNumber();
}
