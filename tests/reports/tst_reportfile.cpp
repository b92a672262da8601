// Reading report files: the shipped ones read, and a column's width that
// could not divide a line is refused with its line.

#include "errornumbers.h"
#include "reportfile.h"
#include "testdatabase.h"

#include <QTest>

#include <cmath>

namespace {
// A table report whose second and third columns have the given widths; the
// third column stands on line 6.
QString tableFile(const QString& secondWidth, const QString& thirdWidth)
{
    return QStringLiteral("kelmora-report 1\n"
                          "query \"select * from emp\"\n"
                          "layout table\n"
                          "column \"ID\" emp_id whole 6\n"
                          "column \"Salary\" salary money %1 total\n"
                          "column \"Overtime\" overtime money %2 total\n")
        .arg(secondWidth, thirdWidth);
}
}  // namespace

class ReportFileTest : public QObject {
    Q_OBJECT

private slots:
    void shippedFilesRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("receipt") << "cust.rpt";
        QTest::newRow("employees") << "emp.rpt";
        QTest::newRow("expenditures") << "expend.rpt";
    }
    void shippedFilesRead()
    {
        QFETCH(QString, file);
        const Result<ReportDefinition> read = ReportFiles::read(file);
        KELMORA_VERIFY_OK(read);
        // Infinity is also above 0, so finiteness is checked on its own. A file without columns
        // passes by being read.
        for (const ReportColumn& column : read.value().columns)
            QVERIFY(std::isfinite(column.width) && column.width > 0);
    }

    void widthThatCannotShareALineIsRefused_data()
    {
        // 1e308 is a finite double, so only an upper limit refuses it. A nan compares false with
        // every number, so a check for width <= 0 alone would let it through.
        QTest::addColumn<QString>("width");
        QTest::newRow("1e308") << "1e308";
        QTest::newRow("infinity") << "inf";
        QTest::newRow("minus infinity") << "-inf";
        QTest::newRow("not a number") << "nan";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("above the largest share") << "1000.5";
    }
    void widthThatCannotShareALineIsRefused()
    {
        QFETCH(QString, width);
        const Result<ReportDefinition> read = ReportFiles::parse(tableFile(QStringLiteral("13"), width), "odd.rpt");
        QVERIFY(!read.ok());
        QCOMPARE(read.error().number, ReportError::FileRefused);
        // The message quotes the width as the file spells it, such as 1e308, and not as a number
        // formatted again.
        QCOMPARE(read.error().description,
                 QStringLiteral("The report file odd.rpt cannot be read at line 6: a column's width is a number above 0 "
                                "and at most 1000, not %1.")
                     .arg(width));
    }

    void widthsThatAddUpBeyondTheDoublesAreRefused()
    {
        const Result<ReportDefinition> read =
            ReportFiles::parse(tableFile(QStringLiteral("1e308"), QStringLiteral("1e308")), "odd.rpt");
        QVERIFY(!read.ok());
        QVERIFY2(read.error().description.contains(QLatin1String("at line 5")), qPrintable(read.error().description));
    }

    void widthWithinTheSharesIsRead_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<double>("read");
        QTest::newRow("a tenth") << "0.1" << 0.1;
        QTest::newRow("the largest share") << "1000" << 1000.0;
        QTest::newRow("with an exponent") << "1.5e2" << 150.0;
    }
    void widthWithinTheSharesIsRead()
    {
        QFETCH(QString, width);
        QFETCH(double, read);
        // Both columns get the same width, so the limit of 1000 holds for each column and not for
        // their sum: 1000 twice is still read.
        const Result<ReportDefinition> definition = ReportFiles::parse(tableFile(width, width), "odd.rpt");
        KELMORA_VERIFY_OK(definition);
        // Index 0 is the ID column with its fixed width of 6; the widths under test are at 1 and
        // 2.
        QCOMPARE(definition.value().columns.at(1).width, read);
        QCOMPARE(definition.value().columns.at(2).width, read);
    }
};

KELMORA_TEST_MAIN_CORE(ReportFileTest)
#include "tst_reportfile.moc"
