/*
 * Builds a database of generated employees, has a separate program report on it several times, and
 * reduces what that program prints to medians. The order matters: the sqlite3 client fills the
 * file, the file is registered as a data source, and each child is given that source by name. The
 * results are returned for the caller to print and also stored in measured() for the targets'
 * table.
 */
#include "employeereportfigures.h"

#include "datasourceregistration.h"
#include "shopsetup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <map>

using namespace Bench;

namespace {
// An employee table of entries rows in a shop file of its own: a thousand
// employees in the scripts of the demo shop's names, an entry each month.
QString employeeShop(const QString& folder, qint64 entries)
{
    const QString file = QStringLiteral("%1/employees-%2.db").arg(folder).arg(entries);
    if (const Outcome made = ShopSetup::createEmbeddedFile(file); !made.ok())
        fail(QStringLiteral("database"), made.error());
    const QStringList given{"Ali", "Fatima", "Khalid", "Ayesha", "Muhammad Abdullah", "Zainab", "Imran", "Sana",
                            "علی", "فاطمہ", "अली", "प्रिया", "Алина", "Дмитрий", "Ελένη", "李娜"};
    const QStringList family{"Khan", "Ahmed", "Malik", "Qureshi", "Siddiqui", "Chaudhry", "خان", "शर्मा", "Иванова",
                             "Παπαδοπούλου"};
    constexpr int Staff = 1000;
    QStringList staff;
    for (int e = 0; e < Staff; ++e) {
        // The 16 given and 10 family names make 160 pairs, and the number at the end keeps all the
        // names distinct: 35 picks index 3 and index 2, "Ayesha Malik 35".
        const QString name = given[e % given.size()] + u' ' + family[(e / given.size()) % family.size()] + u' '
                             + QString::number(e);
        staff << QStringLiteral("(%1, '%2', 'House %1, Street %3', '0300-%4', %5)")
                     .arg(e)
                     .arg(name)
                     .arg(e % 50)
                     .arg(1000000 + e * 37)
                     .arg(12000 + (e * 7919) % 40000);
    }
    // The recursion runs from 0 up to and including this number, and the WHERE on %4 cuts the
    // surplus. For 2500 entries that is months 0, 1 and 2 with 1000, 1000 and 500 rows.
    const qint64 months = std::max<qint64>(1, entries / Staff);
    // Each date is a month's end: m.i = 2 goes from 2001-01-01 to 2001-03-01 and back a day to
    // 2001-02-28. The staff text goes in before the later arg() calls, so it must hold no percent
    // sign followed by a digit; the modulo signs have a space after them for the same reason.
    const QString sql = QStringLiteral(
        "CREATE TEMP TABLE staff(e INTEGER, name TEXT, address TEXT, phone TEXT, salary INTEGER);"
        "INSERT INTO staff VALUES %1;"
        "WITH RECURSIVE m(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM m WHERE i < %2) "
        "INSERT INTO emp (emp_name, address, phone, salary, attendance, date, overtime) "
        "SELECT name, address, phone, salary + (m.i / 12) * 500, 20 + (m.i * 7 + e) % 11, "
        "date('2001-01-01', '+' || m.i || ' months', '-1 days'), "
        "CASE WHEN (m.i + e) % 3 = 0 THEN NULL ELSE ((m.i * 37 + e) % 4000) / 2.0 END "
        "FROM m, staff WHERE m.i * %3 + e < %4 ORDER BY m.i, e;")
                            .arg(staff.join(u','))
                            .arg(months)
                            .arg(Staff)
                            .arg(entries);
    QProcess sqlite;
    // The whole script travels as one command-line argument, whose length the system limits, so
    // Staff cannot be raised freely.
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    sqlite.waitForFinished(-1);
    if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        fail(QStringLiteral("employees"), DataError{0, QString::fromLocal8Bit(sqlite.readAllStandardError())});
    return file;
}

}  // namespace

// The employee report over every entry, run by kelmora-bench-report in a
// process of its own each time, so that its memory is the report's.
std::vector<Figure> EmployeeReportFigures::measure(const QString& folder, qint64 entries, int runs)
{
    const QString file = employeeShop(folder, entries);
    const QString source = QStringLiteral("benchemp%1").arg(entries);
    if (const Outcome registered = DataSourceRegistration::registerSqlite(source, file); !registered.ok())
        fail(QStringLiteral("data source"), registered.error());
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kelmora-bench-report");
    std::map<QString, std::vector<double>> values;
    for (int run = 0; run < runs; ++run) {
        // This copy carries over the ODBCINI that main() sets, so the child gets the same data
        // source settings as this process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KELMORA_REPORTS"),
                           QCoreApplication::applicationDirPath() + QStringLiteral("/../reports"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(program, {QStringLiteral("--data-source"), source, QStringLiteral("--pdf"),
                              QStringLiteral("%1/employees-%2.pdf").arg(folder).arg(entries)});
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            fail(QStringLiteral("report"), DataError{0, QString::fromLocal8Bit(child.readAllStandardError())});
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // A measurement is a label and a number, as "pages 120"; lines of another shape are
            // ignored.
            if (parts.size() == 2)
                values[QString::fromLatin1(parts[0])].push_back(parts[1].toDouble());
        }
    }
    // A label the child did not print gives an empty list and so 0, not an error.
    const auto value = [&](const char* name) { return median(values[QLatin1String(name)]); };
    const double pages = value("pages");
    // With 5000 ms over 200 pages this is 25 ms; the floor of 1 avoids dividing by a missing page
    // count.
    const double perPage = value("pdf-ms") / std::max(1.0, pages);
    std::vector<Figure> figures{
        {QStringLiteral("first page shown, from the run"), value("first-page-ms")},
        {QStringLiteral("peak memory of the process at the first page"), value("first-page-peak-mib"), 0,
         QStringLiteral("MiB")},
        {QStringLiteral("pages"), pages, 0, QString()},
        {QStringLiteral("a page not seen yet, turned to and drawn"), value("page-turn-ms")},
        {QStringLiteral("PDF of every page"), value("pdf-ms")},
        {QStringLiteral("PDF per page against a page turned to and drawn"), perPage, value("page-turn-ms")},
        {QStringLiteral("peak memory of the process after the PDF"), value("pdf-peak-mib"), 0, QStringLiteral("MiB")},
    };
    for (const Figure& figure : figures)
        measured()[key(QStringLiteral("report"), entries, figure.name)] = figure.ours;
    // Stored apart because the loop above keeps only ours, not the ratio to client. The tiny floor
    // avoids a division by zero.
    measured()[key(QStringLiteral("report"), entries, QStringLiteral("PDF per page ratio"))] =
        perPage / std::max(1e-9, value("page-turn-ms"));
    return figures;
}

