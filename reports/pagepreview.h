#pragma once

#include <QScrollArea>

class ReportDocument;

// The report window's view of a report: one page at a time, drawn from
// the document's page when it is shown, so that a report of any length
// opens at once. The page is fitted into the view, or shown at a zoom with
// scroll bars. Page Up and Page Down (and the wheel, where nothing is left
// to scroll) turn the pages; Ctrl with the wheel zooms.
class PagePreview : public QScrollArea {
    Q_OBJECT

public:
    PagePreview(const ReportDocument& document, QWidget* parent = nullptr);

    int currentPage() const { return m_page; }  // 1-based
    void setCurrentPage(int page);
    void zoomIn();
    void zoomOut();
    void fitInView();
    // The page's size on the screen over its size at 100%.
    double zoom() const { return m_zoom; }

signals:
    void currentPageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Sheet;

    void setZoom(double zoom);
    void resizeSheet();
    double fittingZoom() const;

    const ReportDocument& m_document;
    Sheet* m_sheet = nullptr;
    int m_page = 1;
    double m_zoom = 1;
    bool m_fitting = true;
};
