/*
 * Runs the kelmora-admin program as a process of its own against a fresh database, and checks its
 * exit code, its messages and the CSV it leaves. admin gathers the results of a run, readByPython
 * turns the CSV back into rows, and columnOf finds a column by its header, so the tests do not
 * depend on column order. One test calls CsvExport::field directly, without the program. Tests
 * that need Python skip themselves when initTestCase has found none.
 */
#include "csvexport.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// kelmora-admin export as a shop's operator runs it, read back by Python's
// csv module, the reader most spreadsheet imports behave like.
class TestExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void awkwardTextsReadBackAsStoredWithFormulasDisarmed();
    void numbersAmountsAndDatesArePlainAndNeverPrefixed();
    // Qt Test calls a slot ending in _data first, to fill a table, and then runs the test of the
    // same name once for each row of it.
    void everyLeadOfAFormulaIsGuarded_data();
    void everyLeadOfAFormulaIsGuarded();
    void tablesThatAreNotExportedAreRefused_data();
    void tablesThatAreNotExportedAreRefused();
    void anExistingFileIsKeptUnlessOverwriteIsGiven();
    void withoutTheGuardTextsAreWrittenExactly();
    void exportThroughASymbolicLinkIsRefusedUnlessOverwriteReplacesTheLink();
    void aFullDiskIsSaidSo_data();
    void aFullDiskIsSaidSo();
    void longTextsAmongManyRowsComeWholeAndInOrder_data();
    void longTextsAmongManyRowsComeWholeAndInOrder();
    void aStoredValueThatIsNotOfItsKindStopsTheExportAtItsRow();

private:
    // The output stays as bytes, because line ends and encoding are part of what is tested, while
    // the messages are decoded as UTF-8. An exit code of -1 stands for a run that did not end
    // normally.
    struct Run {
        int exitCode = -1;
        QByteArray output;
        QString errors;
    };
    Run admin(const QStringList& arguments) const;
    // The rows of a CSV text as Python's csv module reads them.
    QList<QStringList> readByPython(const QByteArray& csv) const;
    // Only builds a path in the test's folder; no file is made.
    QString folderFile(const QString& name) const { return m_folder->filePath(name); }

    QString m_admin;
    // Empty when python3 was not found, which is what the tests ask before they skip.
    QString m_python;
    // Replaced by init for each test; letting go of the old QTemporaryDir deletes that folder with
    // its files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {
// Texts that a CSV writer or a spreadsheet can get wrong: quotation marks, commas, line breaks,
// leading formula signs, other scripts and outer blanks. None may be empty, since disarmed looks
// at the first character.
const QStringList AwkwardTexts{
    QStringLiteral("He said \"hello\""),
    QStringLiteral("Smith, John"),
    QStringLiteral("two\nlines"),
    QStringLiteral("Windows\r\nline"),
    QStringLiteral("=HYPERLINK(\"http://x.example\",\"click\")"),
    QStringLiteral("-2+3"),
    QStringLiteral("+92 300 1234567"),
    QStringLiteral("@SUM(A1)"),
    QStringLiteral("\tafter a tab"),
    QStringLiteral("\rafter a return"),
    QStringLiteral("ماڈل ٹاؤن، لاہور"),
    QStringLiteral("Ελένη Νικολάου 🧺"),
    QStringLiteral(" blanks around "),
    QStringLiteral("'quoted already"),
    QStringLiteral("\""),
};

// What a spreadsheet should show: the text, behind a "'" when it would run.
QString disarmed(const QString& text)
{
    // Only the first character counts here: "-2+3" becomes "'-2+3", while "'quoted already" stays
    // as it is. Signs behind blanks or semicolons are left to everyLeadOfAFormulaIsGuarded.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

// Gives -1 when there are no rows or the header lacks the name, so callers must check it before
// using it as an index.
int columnOf(const QList<QStringList>& rows, const char* name)
{
    return rows.isEmpty() ? -1 : int(rows.first().indexOf(QLatin1String(name)));
}

// A file that cannot be opened gives the same empty bytes as an empty file.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

void TestExport::initTestCase()
{
    // The program is expected one folder above the test's own.
    m_admin = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kelmora-admin"));
    // When initTestCase fails, Qt Test runs none of the test functions, so a missing program is
    // reported once and not by each test.
    QVERIFY2(QFile::exists(m_admin), qPrintable(QStringLiteral("build kelmora-admin first: %1 is missing").arg(m_admin)));
    m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
}

void TestExport::init()
{
    TestDatabase::recreate();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

TestExport::Run TestExport::admin(const QStringList& arguments) const
{
    QProcess process;
    // The program gets this process's environment as it stands at the moment of the call.
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // The arguments go over as a list with no shell between, so one that holds blanks or
    // semicolons arrives whole.
    process.start(m_admin, arguments);
    if (!process.waitForFinished(120000))
        qWarning("kelmora-admin did not finish");
    // A crash is turned into -1, which none of the tests expects as an exit code.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
               QString::fromUtf8(process.readAllStandardError())};
}

QList<QStringList> TestExport::readByPython(const QByteArray& csv) const
{
    QProcess python;
    // newline='' keeps a line break inside a field as written, "\r\n" or "\n", instead of making
    // them all alike. json.dumps writes plain ASCII with escapes, so the rows come back the same
    // whatever the locale.
    python.start(m_python, {QStringLiteral("-c"),
                            QStringLiteral("import csv, io, json, sys\n"
                                           "rows = list(csv.reader(io.TextIOWrapper(sys.stdin.buffer, "
                                           "encoding='utf-8', newline='')))\n"
                                           "sys.stdout.write(json.dumps(rows))\n")});
    python.write(csv);
    // Python reads to the end of its input; without closing the channel it would wait until the
    // time limit.
    python.closeWriteChannel();
    python.waitForFinished(60000);
    const QByteArray errors = python.readAllStandardError();
    // This only warns. The script prints as its last step, so after an error there is no output,
    // the list is empty and the caller's check of the row count fails.
    if (python.exitCode() != 0)
        qWarning("python3's csv module refused the export: %s", errors.constData());
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        rows << row.toVariant().toStringList();
    return rows;
}

void TestExport::awkwardTextsReadBackAsStoredWithFormulasDisarmed()
{
    if (m_python.isEmpty())
        QSKIP("python3 is not on this computer");
    // Each text is stored in three columns. The address always gains a comma and so needs quoting,
    // and the price is negative to show that a number's minus sign is not taken for a formula.
    for (const QString& text : AwkwardTexts)
        TestDatabase::insert(QStringLiteral("customer"), {{"cust_name", text}, {"address", text + QStringLiteral(", Lahore")},
                                                          {"other1", text + QStringLiteral(":2")}, {"tot_qty", 2},
                                                          {"price", "-50.25"}, {"order_date", "2003-12-31"}});
    const QString file = folderFile(QStringLiteral("orders.csv"));
    const Run run = admin({QStringLiteral("export"), QStringLiteral("customer"), file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.output).trimmed(),
             QStringLiteral("Exported %1 rows of customer to %2 (readable by its owner only).").arg(AwkwardTexts.size()).arg(file));
    // In Qt's permission bits the last two hexadecimal digits are the group's and everyone else's:
    // ReadGroup is 0x0040 and ReadOther 0x0004. None of them may be set.
    QCOMPARE(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());

    const QList<QStringList> rows = readByPython(contentOf(file));
    QCOMPARE(rows.size(), AwkwardTexts.size() + 1);
    // All the columns used below are looked up first, so the loop never indexes a row with -1.
    for (const char* column : {"receipt_no", "cust_name", "address", "order_date", "shawl", "other1", "tot_qty", "price"})
        QVERIFY2(columnOf(rows, column) >= 0, column);
    // Row 0 is the header, so text i is in row i + 1. This relies on the export keeping the order
    // in which the texts were stored.
    for (qsizetype i = 0; i < AwkwardTexts.size(); ++i) {
        const QStringList& row = rows.at(i + 1);
        const QString& text = AwkwardTexts.at(i);
        // A comma or line break that escaped its quotes would show as a row with another number of
        // fields.
        QCOMPARE(row.size(), rows.first().size());
        QCOMPARE(row.at(columnOf(rows, "cust_name")), disarmed(text));
        QCOMPARE(row.at(columnOf(rows, "address")), disarmed(text + QStringLiteral(", Lahore")));
        QCOMPARE(row.at(columnOf(rows, "other1")), disarmed(text + QStringLiteral(":2")));
        QCOMPARE(row.at(columnOf(rows, "price")), QStringLiteral("-50.25"));
        QCOMPARE(row.at(columnOf(rows, "order_date")), QStringLiteral("12/31/2003"));
        // No value was stored for shawl, and a null is written as an empty field.
        QCOMPARE(row.at(columnOf(rows, "shawl")), QString());
    }
}

void TestExport::numbersAmountsAndDatesArePlainAndNeverPrefixed()
{
    if (m_python.isEmpty())
        QSKIP("python3 is not on this computer");
    // The total is the sum of the other four amounts: -3.5 + 0.0001 + 1234567.8912 + 1200 =
    // 1235764.3913. The printer column is left out, to come back empty.
    TestDatabase::insert(QStringLiteral("monthly_expend"),
                         {{"date", "2004-02-29"}, {"material", "-3.5"}, {"plastic_bag", "0.0001"},
                          {"hanger", "1234567.8912"}, {"elect_bill", "1200"}, {"tot_monthly_expend", "1235764.3913"}});
    // Without a file name the CSV goes to standard output, and the closing message therefore to
    // standard error, where it cannot mix with the rows.
    const Run run = admin({QStringLiteral("export"), QStringLiteral("monthly_expend")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors.trimmed(), QStringLiteral("Exported 1 row of monthly_expend."));
    QVERIFY(run.output.endsWith("\r\n"));
    const QList<QStringList> rows = readByPython(run.output);
    QCOMPARE(rows.size(), 2);
    // Each entry is a column and its expected text, parted at the first "="; "printer=" expects an
    // empty field, and 1200 is expected without decimals.
    const QStringList expected{"date=02/29/2004", "material=-3.5", "plastic_bag=0.0001", "hanger=1234567.8912",
                               "printer=", "elect_bill=1200", "tot_monthly_expend=1235764.3913"};
    for (const QString& pair : expected) {
        const QString column = pair.section(QLatin1Char('='), 0, 0);
        const int index = columnOf(rows, qPrintable(column));
        QVERIFY2(index >= 0, qPrintable(column));
        QCOMPARE(rows.at(1).at(index), pair.section(QLatin1Char('='), 1));
    }
}

void TestExport::everyLeadOfAFormulaIsGuarded_data()
{
    // Each row gives a text, the field expected with the guard on and the field expected with it
    // off, quotation marks included.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("guarded");
    QTest::addColumn<QString>("unguarded");

    QTest::newRow("a formula") << "=1+1" << "'=1+1" << "=1+1";
    // A program that parts fields at semicolons would see =1+1 as a cell of its own, so the mark
    // goes right behind the semicolon and the whole field is quoted.
    QTest::newRow("after a semicolon") << ";=1+1" << "\";'=1+1\"" << "\";=1+1\"";
    QTest::newRow("after a semicolon inside")
        << "Shop;@SUM(A1);fine" << "\"Shop;'@SUM(A1);fine\"" << "\"Shop;@SUM(A1);fine\"";
    // Quoting for the semicolon does not depend on a formula; there is no sign after it here, so
    // no mark is added.
    QTest::newRow("a semicolon alone is quoted") << "Block 4; Gulberg" << "\"Block 4; Gulberg\"" << "\"Block 4; Gulberg\"";
    // The mark goes before the blank and not before the sign, so the text itself stays in one
    // piece behind it.
    QTest::newRow("after a blank") << " =1+1" << "' =1+1" << " =1+1";
    QTest::newRow("after blanks of other widths") << "\u00A0\u3000+1" << "'\u00A0\u3000+1" << "\u00A0\u3000+1";
    // The full-width and small forms of the signs are other characters than the ASCII ones, and
    // each is expected to be guarded in the same way.
    QTest::newRow("full-width equals") << "\uFF1D1+1" << "'\uFF1D1+1" << "\uFF1D1+1";
    QTest::newRow("full-width plus") << "\uFF0B1" << "'\uFF0B1" << "\uFF0B1";
    QTest::newRow("full-width minus") << "\uFF0D1" << "'\uFF0D1" << "\uFF0D1";
    QTest::newRow("full-width at") << "\uFF20SUM(A1)" << "'\uFF20SUM(A1)" << "\uFF20SUM(A1)";
    QTest::newRow("small equals") << "\uFE661+1" << "'\uFE661+1" << "\uFE661+1";
    // Zero-width characters cannot be seen, but a sign behind them still counts as leading.
    QTest::newRow("zero-width space") << "\u200B=1+1" << "'\u200B=1+1" << "\u200B=1+1";
    QTest::newRow("zero-width joiner and byte order mark") << "\u200D\uFEFF-2" << "'\u200D\uFEFF-2" << "\u200D\uFEFF-2";
    // The guard goes by the first sign and not by the meaning, so an ordinary phone number gets
    // the mark too.
    QTest::newRow("a phone number") << "+92 300 1234567" << "'+92 300 1234567" << "+92 300 1234567";
    QTest::newRow("a tab first") << "\tx" << "'\tx" << "\tx";
    // The last rows are the other side of the rule: without a leading sign, a text comes out
    // unchanged.
    QTest::newRow("blanks before a letter") << "  Asma" << "  Asma" << "  Asma";
    QTest::newRow("a sign later in the text") << "Asma -2" << "Asma -2" << "Asma -2";
    QTest::newRow("full-width letters") << "\uFF21sma" << "\uFF21sma" << "\uFF21sma";
    QTest::newRow("empty") << "" << "" << "";
}

void TestExport::everyLeadOfAFormulaIsGuarded()
{
    QFETCH(QString, text);
    QFETCH(QString, guarded);
    QFETCH(QString, unguarded);

    const FieldValue value = FieldValue::text(text);
    // Called without a second argument, field guards; turning the guard off has to be asked for.
    QCOMPARE(CsvExport::field(value), guarded);
    QCOMPARE(CsvExport::field(value, CsvExport::FormulaGuard::Off), unguarded);
}

void TestExport::tablesThatAreNotExportedAreRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("the password") << "security"
                                  << "kelmora-admin: The security table holds the shop's password; it is never exported.";
    // The text behind the semicolon would be a statement of its own if it reached the database.
    // The refusal repeats the name exactly as given.
    QTest::newRow("no shop table") << "customer;drop table emp"
                                   << "kelmora-admin: There is no table customer;drop table emp to export; the tables "
                                      "are customer, emp, monthly_expend.";
}

void TestExport::tablesThatAreNotExportedAreRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    const QString file = folderFile(QStringLiteral("table.csv"));
    const Run run = admin({QStringLiteral("export"), table, file});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errors.trimmed(), message);
    QVERIFY(!QFile::exists(file));
    // Hidden entries are counted too, so a temporary file left behind under a dotted name would
    // also fail the test.
    QVERIFY(QDir(m_folder->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The emp table is asked for afterwards, since the refused name contained a statement to drop
    // it.
    QCOMPARE(TestDatabase::count(QStringLiteral("emp")), 0);
}

void TestExport::anExistingFileIsKeptUnlessOverwriteIsGiven()
{
    TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", "Asma"}, {"salary", "18000"}, {"date", "2024-01-31"}});
    const QString file = folderFile(QStringLiteral("staff.csv"));
    {
        // The inner block closes the file, and so writes out its buffer, before the program looks
        // at it.
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept\n");
    }
    const Run refused = admin({QStringLiteral("export"), QStringLiteral("emp"), file});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.errors.trimmed(), QStringLiteral("kelmora-admin: %1 exists already; it is left as it is. Name another "
                                                      "file, or add --overwrite to replace it.")
                                           .arg(file));
    QCOMPARE(contentOf(file), QByteArray("kept\n"));

    const Run replaced = admin({QStringLiteral("export"), QStringLiteral("emp"), file, QStringLiteral("--overwrite")});
    QCOMPARE(replaced.exitCode, 0);
    const QList<QByteArray> lines = contentOf(file).split('\n');
    QVERIFY(lines.first().startsWith("emp_id,emp_name,"));
    QVERIFY(lines.at(1).contains(",Asma,"));
    QVERIFY(lines.at(1).contains(",18000,"));
    QVERIFY(lines.at(1).contains(",01/31/2024,"));
    // The replaced file must be the only entry, hidden ones included; nothing used on the way may
    // remain.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("staff.csv")});
}

void TestExport::withoutTheGuardTextsAreWrittenExactly()
{
    if (m_python.isEmpty())
        QSKIP("python3 is not on this computer");
    const QStringList texts{QStringLiteral("+92 300 1234567"), QStringLiteral(";=1+1"), QStringLiteral("\u200B=2+2"),
                            QStringLiteral("Block 4; Gulberg")};
    // Matches texts entry for entry; the last is the same in both, as it holds a semicolon but no
    // formula.
    const QStringList guardedTexts{QStringLiteral("'+92 300 1234567"), QStringLiteral(";'=1+1"),
                                   QStringLiteral("'\u200B=2+2"), QStringLiteral("Block 4; Gulberg")};
    for (const QString& text : texts)
        TestDatabase::insert(QStringLiteral("customer"), {{"cust_name", text}, {"phone", text}, {"tot_qty", 1},
                                                          {"price", "10"}, {"order_date", "2024-03-01"}});
    // Both runs export the same stored rows, so any difference between the two files comes from
    // the option alone.
    for (const bool guarded : {true, false}) {
        const QString file = folderFile(guarded ? QStringLiteral("guarded.csv") : QStringLiteral("exact.csv"));
        QStringList arguments{QStringLiteral("export"), QStringLiteral("customer"), file};
        if (!guarded)
            arguments << QStringLiteral("--no-formula-guard");
        const Run run = admin(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // The raw bytes are kept because Python removes the quotation marks. A quoted field has
        // one between the comma and its text, so ",;" or ",Block" can appear only where the quotes
        // are missing.
        const QByteArray content = contentOf(file);
        // Every field holding a ";" is quoted, guarded or not.
        QVERIFY2(!content.contains(",;") && !content.contains(",';") && !content.contains(",Block"), content.constData());
        const QList<QStringList> rows = readByPython(content);
        QCOMPARE(rows.size(), texts.size() + 1);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString& expected = guarded ? guardedTexts.at(i) : texts.at(i);
            QCOMPARE(rows.at(i + 1).at(columnOf(rows, "cust_name")), expected);
            QCOMPARE(rows.at(i + 1).at(columnOf(rows, "phone")), expected);
        }
    }
}

void TestExport::exportThroughASymbolicLinkIsRefusedUnlessOverwriteReplacesTheLink()
{
    TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", "Asma"}, {"salary", "18000"}, {"date", "2024-01-31"}});
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("elsewhere")));
    const QString target = folderFile(QStringLiteral("elsewhere/everyone.csv"));
    const QString file = folderFile(QStringLiteral("staff.csv"));
    // The link points to a file that does not exist. QFile::exists follows links and answers false
    // here, so a check for an existing file alone would not notice the link.
    QVERIFY(QFile::link(target, file));
    const auto exportUnderOpenUmask = [&](const QStringList& options) {
        QProcess process;
        // With a umask of 0 no permission is taken away from a new file, so a private file must
        // come from the program's own doing. The modifier runs in the child before the program
        // starts, and the test's own umask stays as it was.
        process.setChildProcessModifier([] { ::umask(0); });
        process.start(m_admin, QStringList{QStringLiteral("export"), QStringLiteral("emp"), file} + options);
        process.waitForFinished(120000);
        return Run{process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
    };

    const Run refused = exportUnderOpenUmask({});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.errors.trimmed(),
             QStringLiteral("kelmora-admin: %1 is a symbolic link to %2; it is left as it is, and nothing is written "
                            "where it points. Name another file, or add --overwrite to replace the link itself.")
                 .arg(file, target));
    // The refusal must leave the link in place and must not create the file it points to.
    QVERIFY(QFileInfo(file).isSymLink());
    QVERIFY(!QFileInfo::exists(target));

    const Run replaced = exportUnderOpenUmask({QStringLiteral("--overwrite")});
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.errors));
    // The link itself gives way to a regular file with the rows in it, and its former target is
    // still not created.
    QVERIFY(!QFileInfo(file).isSymLink());
    QCOMPARE(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());
    QVERIFY(contentOf(file).contains(",Asma,"));
    QVERIFY(!QFileInfo::exists(target));
}

void TestExport::aFullDiskIsSaidSo_data()
{
    QTest::addColumn<int>("rows");
    // A line or two can sit in a buffer until the end, so the error may first show at the last
    // flush; 3000 rows are more likely to meet it while rows are still being written.
    QTest::newRow("a line or two") << 1;
    QTest::newRow("many lines") << 3000;
}

// /dev/full answers every write as a disk without room would.
void TestExport::aFullDiskIsSaidSo()
{
    QFETCH(int, rows);
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("this computer has no /dev/full");
    for (int row = 0; row < rows; ++row)
        TestDatabase::insert(QStringLiteral("emp"), {{"emp_name", QStringLiteral("Asma %1").arg(row)}, {"salary", "18000"},
                                                     {"date", "2024-01-31"}});
    QProcess process;
    // Standard output goes straight to the device, so the program itself meets the error, which a
    // pipe read by this test would hide.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(m_admin, {QStringLiteral("export"), QStringLiteral("emp")});
    QVERIFY(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(errors.startsWith(QStringLiteral("kelmora-admin: the export stopped: ")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("the disk is full")), qPrintable(errors));
    // A success message next to the error would mislead, so the word must not appear at all.
    QVERIFY2(!errors.contains(QStringLiteral("Exported")), qPrintable(errors));
}

void TestExport::longTextsAmongManyRowsComeWholeAndInOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("receiptStep");
    QTest::addColumn<int>("longAt");
    // SQLite reads a table of few receipt numbers in one stream, and one
    // whose numbers lie far apart in ranges read at once.
    QTest::newRow("one stream, a long text after many rows") << 3000 << 1 << 2000;
    // The receipt numbers run from 5000 to 300000 in steps of 5000, with the long text in row 37,
    // at number 185000.
    QTest::newRow("rows spread over many ranges") << 60 << 5000 << 37;
}

void TestExport::longTextsAmongManyRowsComeWholeAndInOrder()
{
    QFETCH(int, rows);
    QFETCH(int, receiptStep);
    QFETCH(int, longAt);
    if (m_python.isEmpty())
        QSKIP("python3 is not on this computer");
    // Stored in the order of their receipt numbers, which each engine
    // returns them in.
    const auto insertOrders = [&](int from, int to) {
        // The first number is stored before the limit is tested, so from must not be greater than
        // to. Row i gets receipt number i * receiptStep, the name 'Asma i' and the quantity i.
        TestDatabase::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                          "INSERT INTO customer (receipt_no, cust_name, tot_qty, price) "
                                          "SELECT i * %3, 'Asma ' || i, i, 10 FROM n")
                               .arg(from)
                               .arg(to)
                               .arg(receiptStep));
    };
    // The long text goes in between the two runs of short ones, so it has ordinary rows before and
    // after it.
    insertOrders(1, longAt - 1);
    // Far wider than any column's first buffer, with every character that
    // needs care.
    const QString longText = QStringLiteral("=SUM(1;2) \"quoted\", ") + QString(40000, QLatin1Char('x')) + QStringLiteral(" ماڈل");
    TestDatabase::insert(QStringLiteral("customer"),
                         {{"receipt_no", longAt * receiptStep}, {"cust_name", longText}, {"tot_qty", longAt}, {"price", 10}});
    insertOrders(longAt + 1, rows);

    const Run run = admin({QStringLiteral("export"), QStringLiteral("customer")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    const QList<QStringList> lines = readByPython(run.output);
    // Python counts records and not line breaks, so this is the header and one record for each
    // order.
    QCOMPARE(lines.size(), rows + 1);
    const int receipt = columnOf(lines, "receipt_no");
    const int name = columnOf(lines, "cust_name");
    for (int i = 1; i <= rows; ++i) {
        // The expected number is worked out from the position, so a lost, repeated or misplaced
        // row shows at the first line it shifts.
        QCOMPARE(lines.at(i).at(receipt), QString::number(i * receiptStep));
        // The text starts with "=" and so comes back with one mark in front. The semicolon inside
        // it is followed by a 2 and not by a sign, so no second mark is added.
        if (i == longAt)
            QCOMPARE(lines.at(i).at(name), QLatin1Char('\'') + longText);
        else
            QCOMPARE(lines.at(i).at(name), QStringLiteral("Asma %1").arg(i));
    }
}

// A shop database made elsewhere may hold any text in a numeric column.
void TestExport::aStoredValueThatIsNotOfItsKindStopsTheExportAtItsRow()
{
    if (TestDatabase::engine() != Engine::SQLite)
        QSKIP("only SQLite keeps a text in a numeric column");
    TestDatabase::insert(QStringLiteral("customer"), {{"cust_name", "Asma"}, {"tot_qty", 1}, {"price", "10"}});
    TestDatabase::insert(QStringLiteral("customer"), {{"cust_name", "Bilal"}, {"tot_qty", 2}, {"price", "10"}});
    // The text is put in by an update, after both orders were stored with proper prices; only
    // Bilal's, the second, is spoiled.
    TestDatabase::exec(QStringLiteral("UPDATE customer SET price = 'N/A' WHERE cust_name = 'Bilal'"));

    const Run run = admin({QStringLiteral("export"), QStringLiteral("customer")});
    QCOMPARE(run.exitCode, 1);
    // The row in the message is counted from the first order, without the header: Bilal's is row
    // 2.
    QVERIFY2(run.errors.startsWith(QStringLiteral("kelmora-admin: the export stopped: Row 2, column price: ")),
             qPrintable(run.errors));
    // Splitting after each line end gives the header, Asma's row and an empty rest. The rows
    // before the bad one have gone out whole, and nothing of the bad row follows them.
    const QList<QByteArray> lines = run.output.split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).contains(",Asma,"));
    QVERIFY(lines.at(2).isEmpty());

    const QString file = folderFile(QStringLiteral("orders.csv"));
    QCOMPARE(admin({QStringLiteral("export"), QStringLiteral("customer"), file}).exitCode, 1);
    // Rows sent to standard output cannot be taken back, but a failed export to a file must leave
    // neither that file nor a partial one under another name.
    QVERIFY(QDir(m_folder->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(TestExport)
#include "tst_export.moc"
