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
//       middle of a slow store would.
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
    return failed(QStringLiteral("usage: kelmora-test-counter add COUNT PREFIX | change TABLE FILTER COLUMN VALUE | "
                                 "delete TABLE FILTER | hold TABLE MILLISECONDS"));
}
