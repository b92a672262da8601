// Another counter of the shop, for tests that need a second process on the
// same database. It inherits the test program's ODBC environment and
// settings (ODBCINI, ODBCSYSINI, KELMORA_CONFIG) and works the data source
// "kelmora" as the program does:
//
//   kelmora-test-counter add COUNT PREFIX
//       opens the order screen, prints "ready", waits for a line on its
//       input, then adds COUNT orders named PREFIX-1 ... through Add and
//       Update, each corrected once more by Update, printing "receipt name"
//       as the screen shows each stored one;
//   kelmora-test-counter change TABLE FILTER COLUMN VALUE
//       stores VALUE in COLUMN of the one row of TABLE the filter finds;
//   kelmora-test-counter delete TABLE FILTER
//       deletes that row;
//   kelmora-test-counter hold TABLE MILLISECONDS
//       begins a write transaction over every row of TABLE, prints
//       "holding", keeps it that long and commits it, as a counter in the
//       middle of a slow store would;
//   kelmora-test-counter counter
//       opens the order screen, prints "ready" and then works it a line of
//       its input at a time: "add NAME" adds an order named NAME through Add
//       and Update, "find RECEIPT" searches for a receipt number through
//       Criteria, "normalize" and "last" press those; after each it prints
//       what the screen shows, "receipt|name|record number|status|boxes"
//       (the texts of the message boxes it met, joined by ";"). "quit" ends.
//
// Every message box or failure goes to the error output with exit code 1.

#include "accesskeys.h"
#include "connection.h"
#include "dialect.h"
#include "frmcustomer.h"
#include "messagerecorder.h"
#include "processtuning.h"
#include "recordscreenprobe.h"
#include "recordset.h"
#include "settings.h"
#include "transactionguard.h"

#include <QApplication>
#include <QDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
int failed(const QString& what)
{
    QTextStream(stderr) << what << Qt::endl;
    return 1;
}

int failed(const DataError& error)
{
    return failed(QString::number(error.number) + QStringLiteral(": ") + error.description);
}

int addOrders(int count, const QString& prefix)
{
    MessageRecorder recorder;
    frmCustomer screen({});
    if (!screen.Load())
        return failed(recorder.texts().join(QLatin1Char('|')));
    screen.show();
    const RecordScreenProbe probe(&screen);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    std::string go;
    std::getline(std::cin, go);
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("%1-%2").arg(prefix).arg(i);
        probe.click("lblAdd");
        probe.type(QStringLiteral("txtCustName"), name);
        probe.type(QStringLiteral("txtOrderDate"), QStringLiteral("12/31/2003"));
        probe.type(QStringLiteral("txtDelivDate"), QStringLiteral("01/05/2004"));
        probe.type(QStringLiteral("txtPrice"), QString::number(i));
        probe.click("lblUpdate");
        // and corrects it at once, as a counter often does
        probe.type(QStringLiteral("txtPhone"), QStringLiteral("555-%1").arg(i));
        probe.click("lblUpdate");
        if (!recorder.messages.isEmpty())
            return failed(QStringLiteral("%1: %2").arg(name, recorder.texts().join(QLatin1Char('|'))));
        out << probe.text(QStringLiteral("txtReceiptNo")) << ' ' << probe.text(QStringLiteral("txtCustName"))
            << '\n';
    }
    out.flush();
    return 0;
}

QString shownOn(const RecordScreenProbe& probe, const MessageRecorder& recorder)
{
    return QStringList{probe.text(QStringLiteral("txtReceiptNo")), probe.text(QStringLiteral("txtCustName")),
                       probe.recordNumber(), probe.status(), recorder.texts().join(QLatin1Char(';'))}
        .join(QLatin1Char('|'));
}

int workCounter()
{
    MessageRecorder recorder;
    frmCustomer screen({});
    if (!screen.Load())
        return failed(recorder.texts().join(QLatin1Char('|')));
    screen.show();
    const RecordScreenProbe probe(&screen);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        const QString argument = command.section(QLatin1Char(' '), 1);
        recorder.clear();
        if (command == QLatin1String("quit"))
            return 0;
        if (command.startsWith(QLatin1String("add "))) {
            probe.click("lblAdd");
            probe.type(QStringLiteral("txtCustName"), argument);
            probe.type(QStringLiteral("txtOrderDate"), QStringLiteral("12/31/2003"));
            probe.type(QStringLiteral("txtDelivDate"), QStringLiteral("01/05/2004"));
            probe.type(QStringLiteral("txtPrice"), QStringLiteral("100"));
            probe.click("lblUpdate");
        } else if (command.startsWith(QLatin1String("find "))) {
            recorder.driveNextDialog([&argument](QDialog& dialog) {
                RecordScreenProbe::search(dialog, QStringLiteral("optReceiptNo"), argument);
                return dialog.result();
            });
            probe.click("cmdCriteria");
        } else if (command == QLatin1String("normalize")) {
            probe.click("cmdNormalize");
        } else if (command == QLatin1String("last")) {
            probe.click("lblLast");
        } else {
            return failed(QStringLiteral("unknown command: ") + command);
        }
        out << shownOn(probe, recorder) << Qt::endl;
    }
    return 0;
}

int changeRow(const QString& table, const QString& filter, const QString& column, const QString* value)
{
    Connection connection;
    if (const Outcome opened = connection.open(AppSettings::connection()); !opened.ok())
        return failed(opened.error());
    RecordSet set;
    if (const Outcome opened = set.open(QStringLiteral("select * from ") + table, connection); !opened.ok())
        return failed(opened.error());
    if (const Outcome filtered = set.setFilter(filter); !filtered.ok())
        return failed(filtered.error());
    if (set.recordCount() != 1)
        return failed(QStringLiteral("the filter finds %1 rows").arg(set.recordCount()));
    if (!value) {
        const Outcome deleted = set.deleteCurrent();
        return deleted.ok() ? 0 : failed(deleted.error());
    }
    Outcome stored = set.setField(column, *value);
    if (stored.ok())
        stored = set.update();
    return stored.ok() ? 0 : failed(stored.error());
}
int holdRows(const QString& table, int milliseconds)
{
    Connection connection;
    if (const Outcome opened = connection.open(AppSettings::connection()); !opened.ok())
        return failed(opened.error());
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return failed(transaction.error());
    QSqlQuery rows(connection.database());
    if (!rows.exec(QStringLiteral("SELECT * FROM ") + table + connection.dialect().lockForUpdate()))
        return failed(rows.lastError().text());
    rows.finish();
    QTextStream(stdout) << "holding" << Qt::endl;
    QThread::msleep(milliseconds);
    const Outcome committed = transaction.commit();
    return committed.ok() ? 0 : failed(committed.error());
}
}  // namespace

int main(int argc, char** argv)
{
    ProcessTuning::apply();
    QApplication app(argc, argv);
    enableAccessKeys();
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QLatin1String("add") && arguments.size() == 3)
        return addOrders(arguments[1].toInt(), arguments[2]);
    if (command == QLatin1String("change") && arguments.size() == 5)
        return changeRow(arguments[1], arguments[2], arguments[3], &arguments[4]);
    if (command == QLatin1String("delete") && arguments.size() == 3)
        return changeRow(arguments[1], arguments[2], {}, nullptr);
    if (command == QLatin1String("hold") && arguments.size() == 3)
        return holdRows(arguments[1], arguments[2].toInt());
    if (command == QLatin1String("counter") && arguments.size() == 1)
        return workCounter();
    return failed(QStringLiteral("usage: kelmora-test-counter add COUNT PREFIX | change TABLE FILTER COLUMN VALUE | "
                                 "delete TABLE FILTER | hold TABLE MILLISECONDS | counter"));
}
