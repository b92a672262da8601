/*
 * Puts printer settings into the settings file and reads them back. One test goes out and in
 * through PrintSettings, the other places a raw value with writeSetting and expects read to refuse
 * it. init clears the three report sections before each data row, so a row meets only the values
 * it wrote itself. Both tests work on the same file that AppSettings uses for the connection,
 * which is why the round trip also checks the keys next to its own.
 */
#include "errornumbers.h"
#include "printsettings.h"
#include "settings.h"
#include "testdatabase.h"

#include <QSettings>
#include <QTest>

// Each report's printer, sheet and printing without asking, as the settings
// file holds them: read as written, the rest of the file kept, and a value
// that cannot be meant refused with what it may be.
class PrintSettingsTest : public QObject {
    Q_OBJECT

private:
    // The sync pushes the value out to the file, so it is there for whatever opens the file next.
    static void writeSetting(const QString& key, const QString& value)
    {
        QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }

private slots:
    void init()
    {
        QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
        // Removing a section name removes each key below it, receipt/paper included. Without this,
        // a print_without_asking left by one row would decide the outcome of the next.
        for (const char* section : {"receipt", "employees", "graph"})
            settings.remove(QLatin1String(section));
    }

    void readAsWritten_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("printer");
        // The sheet travels as an int and is cast back in the test, so the enum needs no
        // registration as a test data type.
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("withoutAsking");
        QTest::newRow("nothing set") << "employees" << "" << int(PrintSettings::Sheet::Report) << false;
        QTest::newRow("a laser printer on Letter") << "employees" << "Office Laser" << int(PrintSettings::Sheet::Letter)
                                                   << false;
        // Printing without asking is paired with a named printer here, since the same flag without
        // a printer is refused in the other test.
        QTest::newRow("the receipt without asking") << "receipt" << "Counter-Roll" << int(PrintSettings::Sheet::Report)
                                                    << true;
        QTest::newRow("the graph on A3") << "graph" << "Office Laser" << int(PrintSettings::Sheet::A3) << false;
    }
    void readAsWritten()
    {
        QFETCH(QString, report);
        QFETCH(QString, printer);
        QFETCH(int, paper);
        QFETCH(bool, withoutAsking);
        const ConnectionSettings connection = AppSettings::connection();
        // In the receipt row this key sits in the very section being written. It must survive the
        // write, and read must still return Sheet::Report, so "80mm" is not taken for the sheet.
        writeSetting(QStringLiteral("receipt/paper"), QStringLiteral("80mm"));
        const PrintSettings written{printer, PrintSettings::Sheet(paper), withoutAsking};
        KELMORA_VERIFY_OK(PrintSettings::write(report, written));
        const Result<PrintSettings> read = PrintSettings::read(report);
        KELMORA_VERIFY_OK(read);
        QCOMPARE(read.value(), written);
        // The receipt's paper and the connection beside them are kept.
        QCOMPARE(QSettings(AppSettings::filePath(), QSettings::IniFormat).value("receipt/paper").toString(), "80mm");
        QCOMPARE(AppSettings::connection().dataSourceName, connection.dataSourceName);
    }

    void unreadableValueIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("says");
        QTest::newRow("a roll for a report") << "employees/paper" << "80mm" << "it may be A3, A4, A5, Letter or Legal";
        QTest::newRow("asking in words")
            << "receipt/print_without_asking" << "maybe" << "\"maybe\"; it may be yes or no";
        // The value itself is readable. It is refused because init left the receipt section
        // without a printer.
        QTest::newRow("without asking, no printer") << "receipt/print_without_asking" << "yes" << "names no printer";
    }
    void unreadableValueIsRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, says);
        writeSetting(key, value);
        // The part before the slash is the report: "employees/paper" gives "employees".
        const Result<PrintSettings> read = PrintSettings::read(key.section(u'/', 0, 0));
        QVERIFY(!read.ok());
        QCOMPARE(read.error().number, ErrorNumber::InvalidArgument);
        QVERIFY2(read.error().description.contains(says), qPrintable(read.error().description));
        // The message has to name the full key, so that the line to correct can be found in the
        // file.
        QVERIFY2(read.error().description.contains(key), qPrintable(read.error().description));
    }
};

KELMORA_TEST_MAIN_CORE(PrintSettingsTest)
#include "tst_printsettings.moc"
