// kelmora-bench-longtext [--runs 3] [--cases 20,200,1024,4096]
//
// The receipt of an order whose customer's name is a long text, from the
// layout of its pages to its first page drawn in the report window, and a
// page turned to; each case in a process of its own, so that its peak
// memory is its own. The names are words of a few letters; the largest
// case's address is also long and right to left (Arabic). The reference,
// in a process of its own too, lays the same texts out once with one
// QTextLayout each at the width of the receipt's values: the least a
// layout of them costs.

#include "benchsupport.h"
#include "processtuning.h"
#include "reportdocument.h"
#include "reportfile.h"
#include "reportlayout.h"
#include "reportpages.h"
#include "reportwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextLayout>

#include <cstdio>
#include <map>

namespace {
// Sizes count 1024 QChars to the KiB, as the texts are built by length: 20 gives a name of 20480
// characters.
struct Case {
    qsizetype nameKiB;
    qsizetype addressKiB;  // right to left
};

// Both child modes get only the name's size on their command line and derive the address from it
// here, so they work on the same case: 1024 gives no long address, 4096 gives one of 200.
Case caseOf(qsizetype nameKiB)
{
    return {nameKiB, nameKiB >= 4096 ? 200 : 0};
}

// Writes the line that runChild parses: the name must hold no space, or the line would split into
// more than two parts and be passed over.
void print(const char* name, double value)
{
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}

// The fixed seed gives the same text in every process, so that the receipt and its reference lay
// out the same words and runs can be compared.
QString wordsOf(qsizetype size)
{
    QRandomGenerator random(1);
    QString text;
    text.reserve(size + 8);
    while (text.size() < size) {
        // The upper bound is exclusive, so a word has 2 to 7 letters. The last one can start at
        // size - 1 and end, with its space, at size + 7, which the reserve covers.
        for (int letters = random.bounded(2, 8); letters > 0; --letters)
            text += QChar(u'a' + random.bounded(26));
        text += u' ';
    }
    return text.left(size);
}

QString arabicWordsOf(qsizetype size)
{
    const QStringList words{"شارع", "المدينة", "بيت", "رقم", "١٢", "حي", "السلام", "قرب", "المسجد", "الكبير"};
    QRandomGenerator random(2);
    QString text;
    text.reserve(size + 16);
    while (text.size() < size)
        text += words[random.bounded(words.size())] + u' ';
    // Cuts the overshoot of the last word, so the length is exactly size.
    return text.left(size);
}

// Goes by the receipt's column names; a name that matches none of the tests is taken as an
// integer. orderRow picks its values by the same kinds, so a new column of another kind needs a
// test here.
ColumnKind kindOf(const QString& column)
{
    if (column.endsWith(QLatin1String("_date")))
        return ColumnKind::Date;
    if (column == QLatin1String("price") || column == QLatin1String("paid") || column == QLatin1String("balance_due"))
        return ColumnKind::Amount;
    if (column.startsWith(QLatin1String("cust_name")) || column == QLatin1String("address")
        || column == QLatin1String("phone") || column.startsWith(QLatin1String("other")))
        return ColumnKind::Text;
    return ColumnKind::Integer;
}

// The order's row as the receipt reads it: one shirt, no payments.
ReportRows orderRow(const ReportDefinition& receipt, const QString& name, const QString& address)
{
    // columns, kinds, stores and values run in parallel, one entry to a column in the definition's
    // order. In the chain below the tests by name come before the general ones by kind: price has
    // to be caught before the branch that makes the other amounts, paid and balance_due, null.
    const QStringList columns = receipt.namedColumns();
    std::vector<ColumnKind> kinds;
    std::vector<ColumnStore> stores;
    std::vector<FieldValue> values;
    for (const QString& column : columns) {
        kinds.push_back(kindOf(column));
        stores.emplace_back(column, kinds.back());
        if (column == QLatin1String("cust_name"))
            values.push_back(FieldValue::text(name));
        else if (column == QLatin1String("address"))
            values.push_back(FieldValue::text(address));
        else if (column.startsWith(QLatin1String("other")))
            values.push_back(FieldValue::text(QStringLiteral(":0")));
        else if (kinds.back() == ColumnKind::Text)
            values.push_back(FieldValue::text(QStringLiteral("555-0100")));
        else if (kinds.back() == ColumnKind::Date)
            values.push_back(FieldValue::date(QDate(2003, 12, 31)));
        else if (column == QLatin1String("price"))
            values.push_back(FieldValue::amount(Amount::fromUnits(100 * Amount::UnitsPerWhole)));
        else if (kinds.back() == ColumnKind::Amount)
            values.push_back(FieldValue::null(ColumnKind::Amount));
        else
            values.push_back(FieldValue::integer(column == QLatin1String("shirt") || column == QLatin1String("tot_qty") ? 1 : 12));
    }
    ReportRows rows(columns, kinds, std::move(stores));
    rows.appendRow(values);
    return rows;
}

// Read by both child modes, so the reference takes its width from the very definition the receipt
// is laid out with.
ReportDefinition receipt()
{
    const Result<ReportDefinition> read = ReportFiles::read(QStringLiteral("cust.rpt"));
    if (!read.ok())
        Bench::fail(QStringLiteral("cust.rpt"), read.error());
    return read.value();
}

// The receipt laid out and its first page drawn in the report window.
int runReceipt(const Case& shape)
{
    const ReportDefinition definition = receipt();
    const QString name = wordsOf(shape.nameKiB * 1024);
    const QString address = shape.addressKiB ? arabicWordsOf(shape.addressKiB * 1024) : QStringLiteral("Street 1");
    ReportRows rows = orderRow(definition, name, address);
    // Taken once the texts and the row exist, so the growth printed below leaves them out and
    // shows what layout, window and drawing add.
    const double startKiB = double(Bench::residentKiB("VmRSS:"));
    QElapsedTimer timer;
    timer.start();
    const Result<ReportDocument> laid =
        ReportLayout::lay(definition, std::move(rows), {QStringLiteral("Kelmora DB"), QDate(2026, 1, 1), QString()});
    if (!laid.ok())
        Bench::fail(QStringLiteral("receipt"), laid.error());
    // The timer is not restarted after this, so first-page-ms includes the time of the layout.
    print("pages-counted-ms", double(timer.nsecsElapsed()) / 1e6);
    ReportWindow window(laid.value());
    window.show();
    QCoreApplication::processEvents();
    // grab renders the window into a pixmap, which forces the first page to be drawn before the
    // clock is read.
    const QPixmap drawn = window.grab();
    print("first-page-ms", double(timer.nsecsElapsed()) / 1e6);
    // VmHWM is the highest resident size in the process's life, so it must be read before the page
    // turn below can raise it.
    print("first-page-peak-mib", double(Bench::residentKiB("VmHWM:")) / 1024);
    print("first-page-growth-mib", (double(Bench::residentKiB("VmRSS:")) - startKiB) / 1024);
    const int pages = window.document().pageCount();
    print("pages", pages);
    QElapsedTimer turnTimer;
    turnTimer.start();
    // Goes to the middle, away from the page already drawn: 9 pages give 5, and a single page
    // gives 1.
    window.turnTo(pages / 2 + 1);
    const QPixmap turned = window.grab();
    print("page-turn-ms", double(turnTimer.nsecsElapsed()) / 1e6);
    // An empty pixmap makes the exit code 1, which runChild treats as a failed run.
    return drawn.isNull() || turned.isNull() ? 1 : 0;
}

// The same texts, each laid out into lines once at the width of a value.
int runReference(const Case& shape)
{
    const ReportDefinition definition = receipt();
    const QString name = wordsOf(shape.nameKiB * 1024);
    const QString address = shape.addressKiB ? arabicWordsOf(shape.addressKiB * 1024) : QString();
    // The values' column is what the captions leave of the printable width, less the padding on
    // both sides: a width of 500, a caption share of 0.3 and a padding of 4 would give 350 - 8 =
    // 342.
    const double width =
        ReportPagesDetail::printableWidth(definition, definition.orientation) * (1 - definition.captionShare)
        - 2 * ReportSpacing::CellPadding;
    QElapsedTimer timer;
    timer.start();
    qsizetype lines = 0;
    for (const QString& text : {name, address}) {
        QTextLayout layout(text, ReportDocument::font(ReportDocument::Style::Body));
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each line needs its width before the next is created, because the width decides where
        // the next one starts in the text. createLine returns an invalid line once the text is
        // used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    print("reference-ms", double(timer.nsecsElapsed()) / 1e6);
    print("reference-peak-mib", double(Bench::residentKiB("VmHWM:")) / 1024);
    print("reference-lines", double(lines));
    return 0;
}

// Starts this same program again in one of its child modes and collects the figures it prints. It
// waits without a time limit, since the largest case may take long, and passes the child's error
// output on if it crashed or returned non-zero.
std::map<QString, double> runChild(const QString& mode, qsizetype nameKiB)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, QString::number(nameKiB)});
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        Bench::fail(QStringLiteral("long text"), DataError{0, QString::fromLocal8Bit(child.readAllStandardError())});
    std::map<QString, double> values;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // The output's last newline leaves an empty piece after it, which this skips.
        if (parts.size() == 2)
            values[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    return values;
}
}  // namespace

int main(int argc, char** argv)
{
    ProcessTuning::apply();
    // Has to be set before QApplication is constructed, which picks the platform plugin; offscreen
    // needs no display. The children go through the same line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A folder set by the caller wins over the one beside the program.
    if (!qEnvironmentVariableIsSet("KELMORA_REPORTS"))
        qputenv("KELMORA_REPORTS", (QCoreApplication::applicationDirPath() + QStringLiteral("/../reports")).toLocal8Bit());
    const QStringList arguments = app.arguments();
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = arguments.indexOf(name);
        // A name given last, with no value after it, yields the fallback.
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    // Three arguments are the program, the mode and the size, just as runChild passes them. The
    // child modes return here and never reach the loop that starts children.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--receipt"))
        return runReceipt(caseOf(arguments[2].toLongLong()));
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--reference"))
        return runReference(caseOf(arguments[2].toLongLong()));

    // Text that is no number converts to 0 and so becomes one run.
    const int runs = std::max(1, option(QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    QTextStream& out = Bench::out();
    QString tables;
    QTextStream md(&tables);
    for (const QString& size : option(QStringLiteral("--cases"), QStringLiteral("20,200,1024,4096")).split(u',')) {
        const Case shape = caseOf(size.toLongLong());
        // Holds one value per run under each figure's name. Both modes can share the map because
        // the reference's names all start with "reference-". With the defaults, 4 cases, 3 runs
        // and 2 modes make 24 processes.
        std::map<QString, std::vector<double>> values;
        for (int run = 0; run < runs; ++run) {
            for (const QString& mode : {QStringLiteral("--receipt"), QStringLiteral("--reference")}) {
                for (const auto& [name, value] : runChild(mode, shape.nameKiB))
                    values[name].push_back(value);
            }
        }
        const auto value = [&](const char* name) { return Bench::median(values[QLatin1String(name)]); };
        QString title = QStringLiteral("A name of %1 KiB").arg(shape.nameKiB);
        if (shape.addressKiB)
            title += QStringLiteral(" and a right-to-left address of %1 KiB").arg(shape.addressKiB);
        title += QStringLiteral(", %1 pages").arg(value("pages"));
        out << '\n' << title << ':' << Qt::endl;
        md << "\n### " << title << "\n\n";
        // The reference's one time stands against both the page count and the first page. Turning
        // a page has no counterpart there, so its reference is 0.
        Bench::write(md, QStringLiteral("one QTextLayout"),
                     {{QStringLiteral("pages counted"), value("pages-counted-ms"), value("reference-ms")},
                      {QStringLiteral("first page shown"), value("first-page-ms"), value("reference-ms")},
                      {QStringLiteral("a page turned to and drawn"), value("page-turn-ms"), 0},
                      {QStringLiteral("peak memory at the first page"), value("first-page-peak-mib"),
                       value("reference-peak-mib"), QStringLiteral("MiB")}});
    }
    md.flush();
    // The tables were gathered over all cases and come out together at the end, ready to copy.
    out << "\nAs markdown:\n" << tables << Qt::endl;
    return 0;
}
