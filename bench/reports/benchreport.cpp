// kelmora-bench-report --data-source NAME [--user U] [--password P] [--report emp.rpt] [--pdf FILE]
//
// Runs one report through the report engine, as the employee screen's
// "All Employees" does, and times it from the run to its first page drawn
// in the report window, then the same report saved as a PDF. kelmora-bench
// starts it once per size, so that each run's memory is a process's own;
// it prints one "name value" line per figure.

#include "benchsupport.h"
#include "connectiontext.h"
#include "messageseam.h"
#include "orderpayments.h"
#include "processtuning.h"
#include "reportengine.h"
#include "reportwindow.h"
#include "settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <cstdio>

namespace {
void print(const char* name, double value)
{
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
    ProcessTuning::apply();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto option = [&](const QString& name, const QString& fallback = {}) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    ConnectionSettings settings;
    settings.dataSourceName = option(QStringLiteral("--data-source"));
    settings.user = option(QStringLiteral("--user"), settings.user);
    settings.password = option(QStringLiteral("--password"), settings.password);
    const QString pdf = option(QStringLiteral("--pdf"));
    const QString report = option(QStringLiteral("--report"), QStringLiteral("emp.rpt"));

    const double startKiB = double(Bench::residentKiB("VmRSS:"));
    QElapsedTimer timer;
    bool shown = false;
    MessageSeam::setDialogHandler([&](QDialog& dialog) {
        auto* window = qobject_cast<ReportWindow*>(&dialog);
        if (!window)
            return int(QDialog::Rejected);
        window->show();
        QCoreApplication::processEvents();
        // Drawn as the screen shows it: the first page in the preview.
        const QPixmap drawn = window->grab();
        print("first-page-ms", double(timer.nsecsElapsed()) / 1e6);
        print("first-page-peak-mib", double(Bench::residentKiB("VmHWM:")) / 1024);
        print("first-page-growth-mib", (double(Bench::residentKiB("VmRSS:")) - startKiB) / 1024);
        const int pages = window->document().pageCount();
        print("pages", pages);
        shown = !drawn.isNull();
        // A page not laid out yet, turned to and drawn.
        QElapsedTimer turnTimer;
        turnTimer.start();
        window->turnTo(pages / 2 + 1);
        const QPixmap turned = window->grab();
        print("page-turn-ms", double(turnTimer.nsecsElapsed()) / 1e6);
        if (!pdf.isEmpty()) {
            QElapsedTimer pdfTimer;
            pdfTimer.start();
            if (!window->saveAsPdf(pdf))
                return int(QDialog::Rejected);
            print("pdf-ms", double(pdfTimer.nsecsElapsed()) / 1e6);
            print("pdf-peak-mib", double(Bench::residentKiB("VmHWM:")) / 1024);
            print("pdf-growth-mib", (double(Bench::residentKiB("VmRSS:")) - startKiB) / 1024);
            print("pdf-bytes", double(QFileInfo(pdf).size()));
        }
        return int(QDialog::Accepted);
    });
    MessageSeam::setMessageHandler([](const MessageSeam::Message& message) {
        std::fprintf(stderr, "kelmora-bench-report: %s\n", qPrintable(message.text));
        return MessageSeam::Answer::Ok;
    });

    ReportEngine engine(report, QStringLiteral("Kelmora DB"));
    // A receipt (--report cust.rpt) is completed as the order screen's is.
    engine.setRowsCompletion(&OrderPayments::addColumns);
    timer.start();
    const Outcome connected = engine.setConnect(ConnectionText::reportText(settings));
    const Outcome ran = connected.ok() ? engine.setAction(1) : connected;
    if (!ran.ok() || !shown) {
        std::fprintf(stderr, "kelmora-bench-report: %s\n",
                     ran.ok() ? "the report window was not shown" : qPrintable(ran.error().description));
        return 1;
    }
    print("rows", double(engine.lastRowCount()));
    return 0;
}
