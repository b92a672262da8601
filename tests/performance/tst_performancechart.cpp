/*
 * Drives the performance chart inside a live graph screen and checks what an operator can read of
 * it: legend texts, axis labels, bars and the printed page. Init gives each run a fresh screen;
 * most tests then set four figures through drawOn and read the outcome back from the drawn data, a
 * laid-out ChartLegend, the scene's text items or the bar sets. The helpers return lists of texts
 * or faults instead of asserting, so one failure message can show everything found wrong.
 */
#include "amount.h"
#include "chartlegend.h"
#include "frmmgraph.h"
#include "messagerecorder.h"
#include "performancechart.h"
#include "testdatabase.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>

#include <memory>

namespace {
const QString NotAvailable = QStringLiteral("Not available");

// Four points as the graph screen gives them: an amount, or "n/a" for a
// figure that could not be worked out.
using Figures = QStringList;

// The digits are passed on as written, neither rounded nor grouped: "-500" becomes "Rs.-500". The
// same texts are set on the chart and expected back from it.
QStringList legendsOf(const Figures& figures)
{
    QStringList legends;
    for (const QString& figure : figures)
        legends << (figure == QLatin1String("n/a") ? NotAvailable : QStringLiteral("Rs.") + figure);
    return legends;
}

// Needs one figure for each point, as the list is indexed without a check. Points are numbered
// from 1, the lists from 0.
void drawOn(PerformanceChart& chart, const Figures& figures)
{
    const char* const labels[] = {"Income", "Salary", "Expenditure", "Profit"};
    const QStringList legends = legendsOf(figures);
    chart.setKind(PerformanceChart::BarsKind);
    chart.setTitle(QStringLiteral("Kelmora Performance\n(01/01/2015 - 12/31/2024)"));
    chart.setAxisTitle(QStringLiteral("Amount\n(Rs)"));
    for (int number = 1; number <= PerformanceChart::PointCount; ++number) {
        // Selects the point that the label, value and legend calls below apply to, so it has to
        // come first in each round.
        chart.setCurrentPoint(number);
        chart.setPointLabel(QLatin1String(labels[number - 1]));
        // "n/a" is no decimal text, so the conversion fails and the point is marked as not
        // available. A mistyped figure would end there too.
        const Result<Amount> value = Amount::fromDecimalText(figures[number - 1]);
        if (value.ok())
            chart.setPointValue(value.value());
        else
            chart.setPointNotAvailable();
        chart.setPointLegend(legends[number - 1]);
    }
    chart.setDrawAction(PerformanceChart::Draw);
}

// What the operator could not read in a legend laid out for a device: a
// text other than the one set, a text wider than its box, outside the
// legend, or over another entry.
QStringList legendFaults(const ChartLegend& legend, const QPaintDevice& device, const QStringList& expected)
{
    QStringList faults;
    QStringList shown;
    for (const ChartLegend::Entry& entry : legend.entries())
        shown << entry.text;
    if (shown != expected)
        faults << QStringLiteral("shows ") + shown.join(QLatin1String(" | "));
    // Measured for the device the legend was laid out for: a font of the same point size covers
    // far more dots on a printer than on the screen.
    const QFontMetricsF metrics(legend.font(), &device);
    const QRectF area(0, 0, legend.width(), legend.height());
    const std::vector<ChartLegend::Place>& places = legend.places();
    if (places.size() != legend.entries().size())
        faults << QStringLiteral("%1 places for %2 entries").arg(places.size()).arg(legend.entries().size());
    // Bounded by the shorter list, so that a differing count is reported above instead of being
    // read past its end.
    for (std::size_t i = 0; i < places.size() && i < legend.entries().size(); ++i) {
        const QString& text = legend.entries()[i].text;
        const ChartLegend::Place& place = places[i];
        if (metrics.horizontalAdvance(text) > place.text.width())
            faults << text + QStringLiteral(" is wider than its box");
        if (!area.contains(place.text) || !area.contains(place.swatch))
            faults << text + QStringLiteral(" lies outside the legend");
        // Looks only at earlier entries, so each pair is compared once. Text and square of the
        // earlier entry are joined into one rectangle, which makes the gap between them count as
        // taken.
        for (std::size_t j = 0; j < i; ++j) {
            const QRectF other = places[j].text.united(places[j].swatch);
            if (other.intersects(place.text) || other.intersects(place.swatch))
                faults << text + QStringLiteral(" lies over ") + legend.entries()[j].text;
        }
    }
    // A font sized in pixels reports -1 here and is a fault as well.
    if (legend.font().pointSizeF() < 6)
        faults << QStringLiteral("font of %1 points").arg(legend.font().pointSizeF());
    return faults;
}

// The printer serves only to be measured. Its width is the page less the margins: A4 landscape
// gives 297 - 2 x 12.7 = 271.6 mm, A5 portrait 148 - 25.4 = 122.6 mm.
std::unique_ptr<QPrinter> pdfPage(QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageLayout(QPageLayout(QPageSize(size), orientation, QMarginsF(12.7, 12.7, 12.7, 12.7),
                                       QPageLayout::Millimeter));
    return printer;
}

// Every text the chart's scene shows: title, axis labels, categories.
QStringList sceneTexts(QChart* chart)
{
    // The items of the axes drawn before go with the events still posted.
    QCoreApplication::sendPostedEvents();
    // Deferred deletions may be left waiting by the plain call above unless asked for by type.
    // Labels of an earlier axis could then still be in the scene and be taken for current ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (QGraphicsItem* item : chart->scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

QStringList amountLabels(const QStringList& texts)
{
    // The whole text has to be a number: "3,000,000,000", "-500" and "0.00010" match, while
    // "Income" or a title holding dates does not.
    static const QRegularExpression number(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?$"));
    QStringList amounts;
    for (const QString& text : texts) {
        if (number.match(text).hasMatch())
            amounts << text;
    }
    return amounts;
}
}  // namespace

// The chart of the graph screen, at the screen's size and laid out for a
// page: every legend shows its whole text, the axis reads at a glance, a
// point without a value has no bar.
class PerformanceChartTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;
    // Becomes null by itself if the screen is destroyed early, so the delete in cleanup then does
    // nothing.
    QPointer<frmMGraph> m_screen;

    // Reaches through m_screen without a check, so it may be called only between init and cleanup.
    PerformanceChart& chart() { return *m_screen->Graph1; }

private slots:
    void init()
    {
        m_recorder = std::make_unique<MessageRecorder>();
        m_screen = new frmMGraph({});
        m_screen->show();
        // Sizes and visibility of the child widgets are settled only once the window is really
        // shown; the legend checks depend on both.
        QVERIFY(QTest::qWaitForWindowExposed(m_screen));
    }

    void cleanup()
    {
        // The screen goes before the recorder, the reverse of init, so the recorder is there for
        // the screen's whole life.
        delete m_screen;
        m_recorder.reset();
    }

    void legendShowsEveryTextWhole_data()
    {
        QTest::addColumn<Figures>("figures");
        QTest::newRow("ten years of a shop")
            << Figures{"2219387079.5", "1029735000", "396481234.75", "793170844.75"};
        QTest::newRow("ten years, a loss")
            << Figures{"2219387079.5", "2029735000.1234", "396481234.75", "-206829155.3734"};
        // The limits of a signed 64-bit count of ten-thousandths, which give the longest legend
        // texts of these rows.
        QTest::newRow("the largest amounts")
            << Figures{"922337203685477.5807", "922337203685477.5807", "-922337203685477.5808", "-922337203685477.5808"};
        QTest::newRow("tiny amounts") << Figures{"0.0001", "0", "0", "0.0001"};
        QTest::newRow("figures not available") << Figures{"92233720368547.5", "n/a", "2500", "n/a"};
        QTest::newRow("none available") << Figures{"n/a", "n/a", "n/a", "n/a"};
    }

    void legendShowsEveryTextWhole()
    {
        QFETCH(Figures, figures);
        drawOn(chart(), figures);
        const QStringList legends = legendsOf(figures);
        QCOMPARE(chart().drawn().legends, legends);
        // The chart's own legend, which shortens texts, is not shown.
        QVERIFY(!chart().chart()->legend()->isVisible());

        // Found by its object name, so renaming the widget fails the test.
        auto* strip = chart().findChild<QWidget*>(QStringLiteral("legend"));
        QVERIFY(strip && strip->isVisible());
        const ChartLegend& onScreen = chart().legend();
        QCOMPARE(onScreen.width(), qreal(strip->width()));
        QVERIFY(onScreen.height() <= strip->height());
        // A layout request may still be queued; without delivering it the strip's position could
        // be an old one.
        QCoreApplication::sendPostedEvents();
        // The bottom of a QRect is its last row, top + height - 1, so a strip ending exactly at
        // the chart's edge still passes.
        QVERIFY(strip->geometry().bottom() < chart().height());
        QStringList faults = legendFaults(onScreen, *strip, legends);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("screen: ") + faults.join(QLatin1String("; "))));

        const struct {
            const char* name;
            QPageSize::PageSizeId size;
            QPageLayout::Orientation orientation;
        } pages[] = {
            {"A4 landscape", QPageSize::A4, QPageLayout::Landscape},
            {"Letter landscape", QPageSize::Letter, QPageLayout::Landscape},
            {"A5 portrait", QPageSize::A5, QPageLayout::Portrait},
        };
        for (const auto& page : pages) {
            const std::unique_ptr<QPrinter> printer = pdfPage(page.size, page.orientation);
            const ChartLegend onPaper = chart().legendFor(*printer);
            QCOMPARE(onPaper.width(), qreal(printer->width()));
            faults = legendFaults(onPaper, *printer, legends);
            QVERIFY2(faults.isEmpty(), qPrintable(QLatin1String(page.name) + QStringLiteral(": ")
                                                  + faults.join(QLatin1String("; "))));
        }
    }

    // A legend too long for one row takes two columns, or one, and then a
    // smaller font, never a shortened text.
    void legendTakesMoreRowsBeforeASmallerFont_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("wide") << qreal(2000) << 4 << false;
        // Four entries in two columns make two rows, leaving each entry at most about 264 of the
        // 529 pixels.
        QTest::newRow("the screen's width") << qreal(529) << 2 << false;
        QTest::newRow("narrow") << qreal(220) << 1 << false;
        // Even one column cannot hold "Rs.2029735000.1234" at 9 points in this width, so only the
        // font is left to give way.
        QTest::newRow("too narrow for the font") << qreal(90) << 1 << true;
    }

    void legendTakesMoreRowsBeforeASmallerFont()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(bool, smaller);
        const QStringList texts = legendsOf({"2219387079.5", "2029735000.1234", "396481234.75", "-206829155.3734"});
        std::vector<ChartLegend::Entry> entries;
        for (const QString& text : texts)
            entries.push_back({Qt::green, text});
        QFont font = chart().font();
        font.setPointSizeF(9);
        const ChartLegend legend = ChartLegend::laidOut(entries, font, width, m_screen);
        QCOMPARE(legend.columns(), columns);
        QCOMPARE(legend.font().pointSizeF() < 9, smaller);
        QStringList faults = legendFaults(legend, *m_screen, texts);
        // The narrowest row may push the font below the 6 points legendFaults accepts, which is
        // not the question here. The prefix has to stay the same as in the text built there.
        faults.removeIf([](const QString& fault) { return fault.startsWith(QLatin1String("font of")); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    }

    void axisReadsAtAGlance_data()
    {
        QTest::addColumn<Figures>("figures");
        // The top tick, a round figure at or above the largest value: 5000 gives "6,000", and
        // 0.0001 gives "0.00010".
        QTest::addColumn<QString>("highestLabel");
        QTest::newRow("ten years of a shop")
            << Figures{"2219387079.5", "1029735000", "396481234.75", "793170844.75"} << "3,000,000,000";
        QTest::newRow("a loss") << Figures{"5000", "3000", "2500", "-500"} << "6,000";
        QTest::newRow("tiny amounts") << Figures{"0.0001", "0", "0", "0.0001"} << "0.00010";
        QTest::newRow("nothing available") << Figures{"n/a", "n/a", "n/a", "n/a"} << "1.0";
    }

    void axisReadsAtAGlance()
    {
        QFETCH(Figures, figures);
        QFETCH(QString, highestLabel);
        drawOn(chart(), figures);
        const QStringList texts = sceneTexts(chart().chart());
        // A shortened text may end in three dots or in the single ellipsis character, so both are
        // looked for.
        for (const QString& text : texts)
            QVERIFY2(!text.contains(QLatin1String("...")) && !text.contains(QChar(0x2026)), qPrintable(text));
        const QStringList amounts = amountLabels(texts);
        // Keeps the checks below from passing on an empty or nearly empty list.
        QVERIFY2(amounts.size() >= 3, qPrintable(texts.join(QLatin1String(" | "))));
        // No two ticks alike, the highest as expected, thousands grouped.
        QCOMPARE(QSet<QString>(amounts.begin(), amounts.end()).size(), amounts.size());
        QVERIFY2(amounts.contains(highestLabel), qPrintable(amounts.join(QLatin1String(" | "))));
        for (const QString& amount : amounts) {
            // Only the digits before the point are grouped: "0.00010" leaves "0", which needs no
            // comma, while "-1000.5" leaves "1000" and fails.
            const QString whole = amount.section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('-'));
            QVERIFY2(whole.size() <= 3 || whole.contains(QLatin1Char(',')), qPrintable(amount));
        }
    }

    void pointWithoutValueHasNoBar()
    {
        drawOn(chart(), {"5000", "n/a", "2500", "n/a"});
        // Amounts count in ten-thousandths, so 50000000 units are 5000. A missing figure is an
        // empty optional, which keeps it apart from a true zero.
        QCOMPARE(chart().drawn().values[0], std::optional<Amount>(Amount::fromUnits(50000000)));
        QVERIFY(!chart().drawn().values[1]);
        QVERIFY(!chart().drawn().values[3]);
        auto* series = qobject_cast<QAbstractBarSeries*>(chart().chart()->series().value(0));
        QVERIFY(series);
        // Each point has a bar set of its own, with its value in the column of its own index. A
        // point without a value has to be zero in every column.
        for (int point : {1, 3}) {
            for (int column = 0; column < PerformanceChart::PointCount; ++column)
                QCOMPARE(series->barSets()[point]->at(column), 0.0);
        }
        QCOMPARE(series->barSets()[0]->at(0), 5000.0);
        QCOMPARE(series->barSets()[2]->at(2), 2500.0);
    }

    // The page as Print draws it, onto a picture of a page's resolution; with
    // KELMORA_PICTURES naming a folder it is saved there to be looked at.
    void pageHoldsTheChartOverItsLegend()
    {
        drawOn(chart(), {"2219387079.5", "2029735000.1234", "396481234.75", "-206829155.3734"});
        QImage page(QSize(1650, 1125), QImage::Format_RGB32);  // A4 landscape at 150 dpi, less margins
        // 150 dots per inch x 39.37 inches per metre is about 5906. Fonts set in points are scaled
        // by this, so it has to be set before painting.
        page.setDotsPerMeterX(5906);
        page.setDotsPerMeterY(5906);
        // A new QImage holds undefined pixels; the white ground is also what the square's colour
        // is compared with below.
        page.fill(Qt::white);
        QPainter painter(&page);
        chart().paintPage(painter, page);
        painter.end();
        // Laid out again for the same device, so its places can be compared with what paintPage
        // drew.
        const ChartLegend legend = chart().legendFor(page);
        QVERIFY(legend.height() > 0 && legend.height() < page.height() / 4);
        // The legend's squares stand where it was laid out, under the chart.
        const QPoint swatch = legend.places().front().swatch.center().toPoint()
                              + QPoint(0, page.height() - int(legend.height()));
        // Places count from the legend's own top, hence the shift by page height less legend
        // height: a legend 100 high is moved down by 1025.
        QVERIFY(page.pixelColor(swatch) != QColor(Qt::white));
        // Unset or empty, nothing is saved. The folder has to exist already, since saving does not
        // create it and the test would fail.
        const QString folder = qEnvironmentVariable("KELMORA_PICTURES");
        if (!folder.isEmpty())
            QVERIFY(page.save(folder + QStringLiteral("/performance-graph-page.png")));
    }
};

KELMORA_TEST_MAIN(PerformanceChartTest)
#include "tst_performancechart.moc"
