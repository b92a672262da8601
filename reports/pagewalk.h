#pragma once

#include "reportpages.h"

#include <algorithm>

// One walk over a report's units (table rows, form rows), from where a
// page begins on, placing each line where it goes. Counting, it notes
// where each page begins; laying out a page, it keeps that page's items
// and stops at the next page.
class PageWalk {
public:
    PageWalk(const ReportPages& pages, std::vector<PageStart>* starts, int keep)
        : m_pages(pages), m_starts(starts), m_keep(keep)
    {
    }

    Outcome from(const PageStart& checkpoint);
    std::vector<ReportDocument::Item> takeItems() { return std::move(m_items); }
    // The bottom of the fullest page's body so far.
    double longestBody() const { return std::max(m_longestBody, m_y); }

private:
    bool stopped() const { return m_keep >= 0 && m_page > m_keep; }
    bool keeping() const { return m_page == m_keep; }
    double padding() const { return ReportSpacing::CellPadding * m_pages.m_scale; }
    double gap() const { return ReportSpacing::LineGap * m_pages.m_scale; }
    bool fits(double height) const { return m_y + height <= m_pages.m_bodyBottom; }
    void add(ReportDocument::Item item)
    {
        if (keeping())
            m_items.push_back(std::move(item));
    }
    void newPage();
    void rule();
    void barcode(const QString& text);
    double heightOf(const LineCell& cell) const;
    // A long text is measured only as far as the height that matters: what
    // is left of it is held whole again once it is no taller than that.
    void holdLong(LineCell& cell, std::optional<double> height) const;
    // The first part of a cell's text that fits the height; the rest stays.
    LineCell cut(LineCell& cell, double height) const;
    void place(const std::vector<LineCell>& cells, double height);
    void line(std::vector<LineCell> cells, std::optional<double> knownHeight = std::nullopt);
    void moveToNewPage(const std::vector<LineCell>& cells, std::optional<double> height, bool cut);

    Outcome tableRow(std::size_t row, const PageStart::Line* resumed);
    std::vector<LineCell> tableLineCells(const std::vector<QString>& texts, ReportDocument::Style style) const;
    void tableCaptions();
    void totalLine();

    Result<std::vector<LineCell>> valueLine(const ReportFormLine& formLine, std::size_t row) const;
    void lineKeepingNumbers(std::vector<LineCell> cells);
    void repeatedLines();
    Outcome formRow(std::size_t row, const PageStart::Line* resumed);

    const ReportPages& m_pages;
    std::vector<PageStart>* m_starts;  // counting: where each page begins
    int m_keep;
    PageStart m_unit;  // where the unit in progress began
    // The line that moves to a new page, while it does; with the form's
    // line it belongs to.
    const std::vector<LineCell>* m_moving = nullptr;
    std::optional<double> m_movingHeight;
    bool m_movingCut = false;
    std::optional<std::size_t> m_formLine;  // while a form row's line is laid
    int m_page = -1;
    double m_y = 0;
    double m_longestBody = 0;
    bool m_fresh = false;  // nothing placed yet below the page's continued lines
    std::vector<ReportDocument::Item> m_items;
    std::optional<double> m_captionsHeight;
    // Form: the lines repeated at the top of a row's further pages.
    std::vector<std::pair<QString, QString>> m_repeated;
    // Form: the heading of the table of items under way (from its heading
    // to the rule that closes it), repeated at the top of further pages.
    std::optional<std::pair<QString, QString>> m_heading;
    bool m_tableDone = false;  // a table of items has closed in this row
};

