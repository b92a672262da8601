#pragma once

// Rows for the report tests and a catcher for the report window.

#include "messagerecorder.h"
#include "reportwindow.h"
#include "testdatabase.h"

#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace ReportFixture {

inline const char* const GarmentColumns[] = {
    "awami_suit_fan", "awami_suit_con", "awami_suit", "ladies_suit_2pc", "ladies_shirt", "gharara_2pc", "shawl",
    "sari_blouse", "pullovers", "shirt", "pant", "waistcoat", "suit_2pc", "suit_3pc", "coat", "over_coat", "achken",
    "blanket_single", "blanket_double", "tie", "jacket", "curtain", "bunyan", "underwear", "bed_sheet", "pillow_cover",
    "leather_jaket"};

// An order with no garments unless extra says so; a receipt number of 0
// leaves it to the database (1, 2, ... in a fresh one).
inline void insertOrder(int receiptNo, const QString& name, const QVariantMap& extra = {})
{
    QVariantMap values{{"cust_name", name},  {"address", "Street " + name},
                       {"phone", "555-0100"},         {"order_date", "2003-12-31"}, {"deliv_date", "2004-01-05"},
                       {"other1", ":0"},              {"other2", ":0"},     {"other3", ":0"},
                       {"tot_qty", 0},                {"price", "100"}};
    if (receiptNo > 0)
        values.insert(QStringLiteral("receipt_no"), receiptNo);
    for (const char* column : GarmentColumns)
        values.insert(QLatin1String(column), 0);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    TestDatabase::insert(QStringLiteral("customer"), values);
}

inline void insertEmployee(const QString& name, const QString& salary, const QVariant& overtime,
                           const QString& isoDate = QStringLiteral("2001-01-15"))
{
    TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", name},  {"address", "Street"}, {"phone", "555"},
                                      {"salary", salary},  {"attendance", 26},    {"date", isoDate},
                                      {"overtime", overtime}});
}

inline const char* const AmountColumns[] = {"material",   "plastic_bag", "hanger",     "printer",  "elect_bill",
                                            "phone_bill", "gas_bill",    "water_bill", "maintain", "stationary"};

// Ten amounts of `each`, so the row's total is ten times it.
inline void insertExpenditure(const QString& isoDate, int each)
{
    QVariantMap values{{"date", isoDate}, {"tot_monthly_expend", each * 10}};
    for (const char* column : AmountColumns)
        values.insert(QLatin1String(column), each);
    TestDatabase::insert(QStringLiteral("monthly_expend"), values);
}

// What the report window showed, once it has been shown.
struct ShownReport {
    bool shown = false;
    QString title;
    QString text;
    int pages = 0;
    std::unique_ptr<ReportDocument> document;
};

// Queues a driver that reads the next report window and closes it.
inline std::shared_ptr<ShownReport> catchReport(MessageRecorder& recorder)
{
    auto shown = std::make_shared<ShownReport>();
    recorder.driveNextDialog([shown](QDialog& dialog) {
        auto* window = qobject_cast<ReportWindow*>(&dialog);
        if (!window)
            return int(QDialog::Rejected);
        shown->shown = true;
        shown->title = window->windowTitle();
        shown->text = window->document().text();
        shown->pages = window->document().pageCount();
        shown->document = std::make_unique<ReportDocument>(window->document());
        return int(QDialog::Accepted);
    });
    return shown;
}

// The texts in one column of a table report's lines (the lines of more than
// one cell: not the page's header and footer).
inline QStringList tableColumn(const QString& text, int column)
{
    QStringList values;
    for (const QString& line : text.split(u'\n')) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (cells.size() > 1 && cells.size() > column)
            values << cells[column];
    }
    return values;
}

// What the barcode reader finds on the first page of a PDF, one symbol a
// line as TYPE:DATA; an empty list when it finds none.
inline QStringList barcodesIn(const QString& pdf, const QString& folder)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                              folder + QStringLiteral("/page")});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(render.readAllStandardError())};
    const QStringList pages = QDir(folder).entryList({QStringLiteral("page*.png")});
    if (pages.isEmpty())
        return {QStringLiteral("pdftoppm wrote no page")};
    QProcess read;
    read.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), folder + u'/' + pages.first()});
    read.waitForFinished(60000);
    return QString::fromUtf8(read.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace ReportFixture
