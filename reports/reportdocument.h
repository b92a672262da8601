#pragma once

#include "dataerror.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// A laid-out report: its pages, each a list of plain texts and rules at
// fixed places. Texts are drawn as plain text, never read as markup, so
// every character stored in the database prints as it is.
// A report's pages are laid out when they are asked for, by its page
// source, and only a few are kept: a report of any length takes the memory
// of its rows and of a few pages. A document may also hold pages of its own.
class ReportDocument {
public:
    // Places are in tenths of a point, from the top left corner of the
    // page's printable area (inside its margins).
    static constexpr double UnitsPerInch = 720.0;

    enum class Style { Title, Heading, Caption, ColumnCaption, Body, Strong, Footer };

    struct Item {
        // A barcode's text is what it encodes (Code 128), drawn as bars
        // across its place.
        enum class Kind { Text, Rule, Barcode };
        Kind kind = Kind::Text;
        QRectF place;
        QString text;
        Style style = Style::Body;
        Qt::Alignment alignment = Qt::AlignLeft;
        // Texts wrap at blanks; a word longer than its place wraps anywhere;
        // numbers and dates stay on one line (Qt::TextSingleLine).
        int wrapping = Qt::TextWordWrap;
        // The style's font is drawn at this share of its size (a table too
        // wide for its page is set smaller).
        double scale = 1.0;
    };

    struct Page {
        std::vector<Item> items;
    };

    // Lays out the pages of a report, each when it is asked for. Its pages
    // are counted when it is made.
    class PageSource {
    public:
        virtual ~PageSource() = default;
        virtual int pageCount() const = 0;
        virtual Page page(int index) const = 0;
    };

    ReportDocument() = default;
    ReportDocument(QString title, QPageLayout pageLayout) : m_title(std::move(title)), m_pageLayout(pageLayout) {}
    // A report's pages from its source, instead of any the document held;
    // copies of the document share it.
    void setPageSource(std::shared_ptr<const PageSource> source);
    // After the pages the document holds, those of another (copies of a
    // receipt one after the other).
    void appendPages(const ReportDocument& other);
    // A page of the document's own, after the others.
    void addPage(Page page);

    // The window's title, as the screen stores it.
    const QString& title() const { return m_title; }
    // The report's own name ("Receipt 12", "Employees"): the PDF's title and
    // the print job's name; the window title when none is set.
    const QString& name() const { return m_name.isEmpty() ? m_title : m_name; }
    void setName(const QString& name) { m_name = name; }
    // The file name Save as PDF proposes ("Receipt 12.pdf").
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    const QPageLayout& pageLayout() const { return m_pageLayout; }
    int pageCount() const;
    // One page (0-based), laid out now unless it was one of the last few
    // asked for.
    Page page(int index) const;

    // The printable area's size in units.
    QSizeF printableSize() const;

    // The font of a style, sized in units, at a share of its size.
    static QFont font(Style style, double scale = 1.0);
    // How a text wraps in a width, and the height it then takes.
    static int wrappingFor(const QString& text, Style style, double width, double scale = 1.0);
    static double heightOf(const QString& text, Style style, double width, double scale = 1.0);
    // The height of a text on one line.
    static double lineHeight(Style style, double scale = 1.0);
    // Where a wrapped text is cut so that its first part takes at most the
    // height given (at least its first line): the length of that part,
    // which ends at the start of a line as it is drawn.
    static qsizetype fittingLength(const QString& text, Style style, double width, double height, double scale = 1.0);

    // The same, step by step, for a text whose wrapping is known (that of
    // wrappingFor): its height, and the lines QTextLayout breaks it into,
    // where each begins and how tall it is.
    struct TextLines {
        std::vector<qsizetype> starts;
        std::vector<double> heights;
    };
    static double heightWrapped(const QString& text, Style style, double width, int wrapping, double scale = 1.0);
    static TextLines linesOf(const QString& text, Style style, double width, int wrapping, double scale = 1.0);
    // How many of the first lines take at most the height.
    static std::size_t fittingLines(const TextLines& lines, double height);
    // fittingLength's cut, from the text's lines (at least those up to the
    // one after the fitting ones, when the text goes on beyond them).
    static qsizetype cutWithin(const QString& text, const TextLines& lines, std::size_t fitting, Style style,
                               double width, double height, double scale = 1.0);

    // What the pages show, for people and tests: one line of text per line
    // of the page, its texts from left to right joined by " | ", a form feed
    // between pages.
    QString text() const;
    QString pageText(int page) const;

    // Paints one page; the painter's origin is the printable area's top left
    // corner and its device gives the resolution.
    void paintPage(QPainter& painter, int page) const;
    static void paintPage(QPainter& painter, const Page& page);
    // Paints the pages from first to last (0-based, every page unless told)
    // on a printer or PDF writer, one page each, each laid out in its turn.
    void paintAll(QPainter& painter, const std::function<bool()>& newPage, int first = 0, int last = -1) const;
    // The same on a printer or PDF writer's pages; false when a page could
    // not be begun.
    bool paintOn(QPainter& painter, QPagedPaintDevice& pages, int first = 0, int last = -1) const;

    // Writes the pages (0-based, every page unless told) as a PDF file
    // readable by its owner only (pdffile.h).
    Outcome writePdf(const QString& path, int first = 0, int last = -1) const;
    // The whole page, margins included, at the resolution given.
    QImage pageImage(int page, int dotsPerInch) const;

private:
    QString m_title;
    QString m_name;
    QString m_fileName;
    QPageLayout m_pageLayout;
    std::vector<std::shared_ptr<const PageSource>> m_sources;  // one after the other
};
