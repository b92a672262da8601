#include "printjob.h"

#include "errornumbers.h"
#include "messageseam.h"
#include "pdffile.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cmath>

QPageSize::PageSizeId PrintJob::pageSizeOf(PrintSettings::Sheet sheet)
{
    switch (sheet) {
    case PrintSettings::Sheet::A3:
        return QPageSize::A3;
    case PrintSettings::Sheet::A5:
        return QPageSize::A5;
    case PrintSettings::Sheet::Letter:
        return QPageSize::Letter;
    case PrintSettings::Sheet::Legal:
        return QPageSize::Legal;
    case PrintSettings::Sheet::A4:
    case PrintSettings::Sheet::Report:
        break;
    }
    return QPageSize::A4;
}

QString PrintJob::settingsSectionOf(const QString& reportFileName)
{
    static const std::pair<const char*, const char*> named[] = {
        {"cust.rpt", PrintSettings::Receipt}, {"cust-80mm.rpt", PrintSettings::Receipt},
        {"cust-58mm.rpt", PrintSettings::Receipt}, {"emp.rpt", "employees"}, {"expend.rpt", "expenditures"},
        {"daybook.rpt", "daybook"}, {"owed.rpt", "owed"}};
    const QString file = QFileInfo(reportFileName).fileName();
    for (const auto& [report, section] : named) {
        if (file.compare(QLatin1String(report), Qt::CaseInsensitive) == 0)
            return QLatin1String(section);
    }
    return QFileInfo(file).completeBaseName();
}

namespace {

// The page the pages are printed on: the report's own, or the printer's
// (as the settings or the dialog left it) in the pages' orientation.
void setPage(QPrinter& printer, const PrintSettings& settings, const PrintJob::Pages& pages)
{
    if (pages.layout) {
        printer.setPageLayout(*pages.layout);
        return;
    }
    if (settings.paper != PrintSettings::Sheet::Report)
        printer.setPageSize(QPageSize(PrintJob::pageSizeOf(settings.paper)));
    printer.setPageOrientation(pages.orientation);
}

DataError failed(const QString& what)
{
    return DataError{ReportError::PrintFailed, what};
}
}  // namespace

QString PrintJob::pdfFolder()
{
    // The documents folder when there is one; a missing one would be read
    // as a file name in the folder above it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString PrintJob::printToFileFolder()
{
    const QString home = QDir::homePath();
    const QString current = QDir::currentPath();
    return current == home || current.startsWith(home + u'/') ? current : home;
}

Result<bool> PrintJob::print(QWidget* parent, const PrintSettings& settings, const Pages& pages,
                             const QString& dialogName)
{
    QPrinter printer(QPrinter::HighResolution);
    // QPrinter takes a name it does not know for printing to a PDF file of
    // no name; a printer the settings name must be there.
    if (!settings.printer.isEmpty()) {
        if (QPrinterInfo::printerInfo(settings.printer).isNull())
            return failed(QStringLiteral("The printer \"%1\" is not among this computer's printers.")
                              .arg(settings.printer));
        printer.setPrinterName(settings.printer);
    }
    printer.setCreator(QStringLiteral("Kelmora DB"));
    setPage(printer, settings, pages);

    if (!settings.withoutAsking || settings.printer.isEmpty()) {
        // The dialog's printing to a file proposes (under X11) the job's
        // name as the file's, in the current folder when that lies in the
        // home folder, else in the home folder; the job keeps the report's
        // own name.
        const QString proposed = PdfFile::unusedName(printToFileFolder(), pages.fileName);
        printer.setDocName(QFileInfo(proposed).completeBaseName());
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(dialogName);
        dialog.setWindowTitle(pages.name);
        dialog.setMinMax(1, std::max(1, pages.pageCount));
        if (MessageSeam::execDialog(dialog) != QDialog::Accepted)
            return false;
        // The dialog sets its own paper; the pages keep theirs.
        if (pages.layout)
            printer.setPageLayout(*pages.layout);
    }
    printer.setDocName(pages.name);
    // A printer whose driver knows neither the report's page nor pages of
    // any size keeps its own, on which the pages would come out cut.
    if (pages.layout) {
        const QSizeF wanted = pages.layout->fullRect(QPageLayout::Millimeter).size();
        const QSizeF taken = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        if (std::abs(wanted.width() - taken.width()) > 1 || std::abs(wanted.height() - taken.height()) > 1)
            return failed(QStringLiteral("The printer \"%1\" does not take pages of %2 x %3 mm; give it that paper "
                                         "size, or choose another printer.")
                              .arg(printer.printerName())
                              .arg(qRound(wanted.width()))
                              .arg(qRound(wanted.height())));
    }

    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    const int first = range ? printer.fromPage() - 1 : 0;
    const int last = range ? printer.toPage() - 1 : -1;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        QString path = printer.outputFileName();
        if (path.isEmpty())
            return failed(QStringLiteral("No file was named to print to."));
        // A folder alone (the dialog's proposal where it names no file):
        // the report's own name in it.
        if (QFileInfo(path).isDir())
            path = QDir(path).filePath(PdfFile::unusedName(path, pages.fileName));
        const Outcome written = PdfFile::write(path, pages.name, printer.pageLayout(),
                                               [&](QPainter& painter, QPagedPaintDevice& device) {
                                                   return pages.paint(painter, device, first, last);
                                               });
        if (!written.ok())
            return written.error();
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("The printer \"%1\" cannot be printed to.").arg(printer.printerName()));
    const bool painted = pages.paint(painter, printer, first, last);
    if (!painter.end() || !painted)
        return failed(QStringLiteral("The printer \"%1\" did not take the pages.").arg(printer.printerName()));
    return true;
}
