#pragma once

#include "accesskeys.h"
#include "dataerror.h"
#include "processtuning.h"
#include "schema.h"
#include "testrun.h"

#include <QApplication>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Gives a test program an ODBC environment of its own (odbc.ini, odbcinst.ini
// and a settings file in a private temporary folder, pointed at by ODBCINI,
// ODBCSYSINI and KELMORA_CONFIG) and each test a fresh database behind the
// data source "kelmora": an SQLite file, or with KELMORA_TEST_ENGINE=postgresql
// a freshly made schema on the server named by KELMORA_TEST_PG_* variables.
class TestDatabase {
public:
    // What a test program returns when its engine is not at hand; CTest
    // counts it as skipped.
    static constexpr int SkippedExitCode = 77;

    // Call first thing in main(), before any ODBC or settings use.
    static void prepareProcess();

    static Engine engine();
    static QString directory();

    // Empties the database: all four tables exist and hold no row; the data
    // source and settings file are registered afresh. Fails the test on error.
    static void recreate();

    // Points the connection settings at a data source that does not exist,
    // so that connections fail as with a missing one.
    static void removeDataSource();

    // Makes the database refuse every change to the table's rows.
    static void refuseUpdatesOf(const QString& table);
    // Makes the database refuse every new row of the table, saying "new rows
    // are locked".
    static void refuseNewRowsOf(const QString& table);

    // Drops the table and makes it again with the given column definitions,
    // as a shop database made by another tool might hold it.
    static void replaceTable(const QString& table, const QString& columnDefinitions);
    // The definition of a whole-number key the database assigns itself.
    static QString assignedKeyType();

    // A login role on the PostgreSQL test server, made through the server's
    // own superuser (the test role may not make roles).
    static void createServerRole(const QString& role, const QString& password);
    // How many connections such a role may hold at once (-1: any number);
    // the server refuses the ones beyond, as a busy shop's server would.
    static void limitServerRole(const QString& role, int connections);
    // What such a role's sessions begin with ("default_transaction_read_only",
    // "on"); an empty value takes the server's again.
    static void setServerRoleDefault(const QString& role, const QString& setting, const QString& value);

    // Inserts one row of the given column values.
    static void insert(const QString& table, const QVariantMap& values);

    // Drops the fixture's own connection; the next use opens a fresh one
    // (after a test stopped and started its server, say).
    static void reconnect();

    // The connections the program has open (a record screen's, say), not the
    // fixture's own: for setting what the engine lets them do.
    static QList<QSqlDatabase> programConnections();

    // Runs a statement on a connection of the fixture's own.
    static void exec(const QString& sql, const QVariantList& binds = {});
    static QVariant scalar(const QString& sql, const QVariantList& binds = {});
    static qint64 count(const QString& table);
};

// Fails the test with the error's number and description unless the
// Outcome or Result succeeded.
#define KELMORA_VERIFY_OK(outcome)                                                              \
    do {                                                                                        \
        const auto verifiedOutcome = (outcome);                                                 \
        if (!verifiedOutcome.ok())                                                              \
            QFAIL(qPrintable(QString::number(verifiedOutcome.error().number) + QStringLiteral(": ") \
                             + verifiedOutcome.error().description));                           \
    } while (false)

#define KELMORA_TEST_MAIN(TestClass)                  \
    int main(int argc, char** argv)                   \
    {                                                 \
        ProcessTuning::apply();                       \
        TestDatabase::prepareProcess();               \
        QApplication app(argc, argv);                 \
        enableAccessKeys();                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);      \
        TestClass test;                               \
        QTEST_SET_MAIN_SOURCE_PATH                    \
        return TestRun::exec(test, argc, argv);       \
    }

// The same for test programs without windows.
#define KELMORA_TEST_MAIN_CORE(TestClass)             \
    int main(int argc, char** argv)                   \
    {                                                 \
        ProcessTuning::apply();                       \
        TestDatabase::prepareProcess();               \
        QCoreApplication app(argc, argv);             \
        TestClass test;                               \
        QTEST_SET_MAIN_SOURCE_PATH                    \
        return TestRun::exec(test, argc, argv);       \
    }

// The same, for test programs that also run on the PostgreSQL test server.
#define KELMORA_TEST_MAIN_EVERY_ENGINE(TestClass) KELMORA_TEST_MAIN(TestClass)
#define KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(TestClass) KELMORA_TEST_MAIN_CORE(TestClass)
