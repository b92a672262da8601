/*
 * Shows one page of a report in a scroll area and handles turning and zooming. Keys, wheel and
 * public calls change m_page through setCurrentPage or the zoom through setZoom and fitInView; the
 * inner sheet is then resized or repainted and reads both values back from the preview as it
 * paints. While m_fitting is set, the zoom follows the size of the view, until a zoom step ends
 * that.
 */
#include "pagepreview.h"

#include "reportdocument.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int Margin = 12;  // pixels of the view around the page
constexpr double ZoomStep = 1.25;
constexpr double LeastZoom = 0.1;
constexpr double MostZoom = 8;
}  // namespace

// The page itself, drawn at the view's zoom with a frame around it.
class PagePreview::Sheet : public QWidget {
public:
    Sheet(const PagePreview& preview, QWidget* parent) : QWidget(parent), m_preview(preview) {}

    // The whole paper in pixels, margins of the print included: 8.5 inches at 96 dots per inch and
    // a zoom of 1.25 are 816 * 1.25 = 1020.
    QSizeF pagePixels(double zoom) const
    {
        const QSizeF inches = m_preview.m_document.pageLayout().fullRect(QPageLayout::Inch).size();
        return QSizeF(inches.width() * logicalDpiX(), inches.height() * logicalDpiY()) * zoom;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ReportDocument& document = m_preview.m_document;
        const double zoom = m_preview.m_zoom;
        const QRectF page(QPointF(Margin, Margin), pagePixels(zoom));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(page, Qt::white);
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(page);
        // Pages count from 1 here and from 0 in the document. An empty document keeps m_page at 1,
        // so index 0 is past the end and only the blank sheet is drawn.
        const int index = m_preview.m_page - 1;
        if (index < 0 || index >= document.pageCount())
            return;
        const QRectF printable = document.pageLayout().paintRect(QPageLayout::Inch);
        // Moves to the corner of the printable area before scaling, which is why the zoom is
        // multiplied in by hand. After scale, page content and the clip are in unzoomed pixels.
        painter.translate(page.left() + printable.left() * logicalDpiX() * zoom,
                          page.top() + printable.top() * logicalDpiY() * zoom);
        painter.scale(zoom, zoom);
        painter.setClipRect(QRectF(QPointF(0, 0), printable.size() * logicalDpiX()));
        ReportDocument::paintPage(painter, document.page(index));
    }

private:
    const PagePreview& m_preview;
};

// Keeps a reference to the document, which must outlive the view. The sheet has to exist before
// resizeSheet, and as m_fitting starts true, that call already fits the page.
PagePreview::PagePreview(const ReportDocument& document, QWidget* parent) : QScrollArea(parent), m_document(document)
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    m_sheet = new Sheet(*this, this);
    setWidget(m_sheet);
    resizeSheet();
}

void PagePreview::setCurrentPage(int page)
{
    // The inner max keeps the upper bound at 1 for an empty document, since clamp requires its
    // bounds in order. Callers may thus pass a page beyond either end; if it clamps to the current
    // page, nothing is emitted.
    const int clamped = std::clamp(page, 1, std::max(1, m_document.pageCount()));
    if (clamped == m_page)
        return;
    m_page = clamped;
    verticalScrollBar()->setValue(0);
    m_sheet->update();
    emit currentPageChanged(m_page);
}

void PagePreview::zoomIn()
{
    setZoom(m_zoom * ZoomStep);
}

void PagePreview::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

void PagePreview::fitInView()
{
    m_fitting = true;
    resizeSheet();
}

void PagePreview::setZoom(double zoom)
{
    // An explicit zoom ends the fitting, or the next resize would overwrite it. Steps start from
    // the zoom last fitted, so the page grows or shrinks from what is on screen.
    m_fitting = false;
    m_zoom = std::clamp(zoom, LeastZoom, MostZoom);
    resizeSheet();
}

double PagePreview::fittingZoom() const
{
    const QSizeF page = m_sheet->pagePixels(1);
    // This size leaves scroll bars out of account, so the result does not swing as they come and
    // go. A page of 816 by 1056 in a room of 800 by 528 gets the smaller ratio, 0.5.
    const QSize room = maximumViewportSize() - QSize(2 * Margin, 2 * Margin);
    if (page.isEmpty() || room.isEmpty())
        return 1;
    return std::clamp(std::min(room.width() / page.width(), room.height() / page.height()), LeastZoom, MostZoom);
}

void PagePreview::resizeSheet()
{
    if (m_fitting)
        m_zoom = fittingZoom();
    const QSizeF page = m_sheet->pagePixels(m_zoom);
    // Rounds up so that a fraction of a pixel does not cut off the page's edge.
    m_sheet->resize(int(std::ceil(page.width())) + 2 * Margin, int(std::ceil(page.height())) + 2 * Margin);
    // A resize to the same size causes no repaint by itself.
    m_sheet->update();
}

void PagePreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (m_fitting)
        resizeSheet();
}

void PagePreview::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        if (steps != 0)
            steps > 0 ? zoomIn() : zoomOut();
        event->accept();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // A page that fits has equal minimum and maximum, so it is at the top and the bottom at once
    // and the wheel turns pages in both directions.
    const bool atTop = bar->value() == bar->minimum();
    const bool atBottom = bar->value() == bar->maximum();
    if (steps < 0 && atBottom && m_page < m_document.pageCount()) {
        setCurrentPage(m_page + 1);
        event->accept();
        return;
    }
    if (steps > 0 && atTop && m_page > 1) {
        setCurrentPage(m_page - 1);
        // Has to follow setCurrentPage, which scrolls to the top; going back continues at the foot
        // of the earlier page.
        bar->setValue(bar->maximum());
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

// Page turns need no range test here because setCurrentPage clamps. Home and End without Ctrl fall
// through to the scroll area.
void PagePreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(m_document.pageCount());
            return;
        }
        break;
    default:
        break;
    }
    QScrollArea::keyPressEvent(event);
}
