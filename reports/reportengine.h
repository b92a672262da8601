#pragma once

#include "dataerror.h"
#include "reportquery.h"
#include "shopsettings.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The report engine of one record screen: the screen sets a report file, a
// window title, a connection text, a selection formula and an SQL query, and
// setting the action to 1 runs the report: the engine opens its own
// connection, reads the rows of the query (the file's own when the SQL query
// is empty) that satisfy the formula, lays them out and shows them in its
// report window, from which the operator prints or saves a PDF. Each value
// keeps what it was last set to. The shop's details in the report file's
// texts and its day are read from the shop's settings (shopsettings.h) at
// every run, unless the caller sets them. Every failure is a DataError; the engine
// shows none itself, and never shows or keeps the connection text's
// password anywhere but in the setting.
class Connection;
struct ReportDefinition;

class ReportEngine {
public:
    // What a run adds to the rows it has read, before they are laid out:
    // columns or rows the caller supplies, read on the run's connection.
    // printedColumns are the columns the report file prints. A failure ends
    // the run with its error.
    using RowsCompletion =
        std::function<Outcome(Connection& connection, const QStringList& printedColumns, ReportRows& rows)>;

    ReportEngine(QString reportFileName, QString windowTitle, QWidget* windowParent = nullptr);

    const QString& reportFileName() const { return m_reportFileName; }
    void setReportFileName(const QString& fileName) { m_reportFileName = fileName; }
    const QString& windowTitle() const { return m_windowTitle; }
    void setWindowTitle(const QString& title) { m_windowTitle = title; }

    // "UID=user;PWD=password;DSN=name" (connectiontext.h). Kept until a run
    // has opened its connection with it, then overwritten: each run is given
    // it anew. A text of another form is refused, and so is every run until
    // a readable one is set.
    Outcome setConnect(const QString& connectText);
    // The text as kept now: empty once a run has opened its connection.
    const QString& connectText() const { return m_connectText; }
    // A formula in the engine's language (selectionformula.h); empty for
    // every row. Kept as set; an unreadable one is refused now and at every
    // run until it is set again.
    Outcome setSelectionFormula(const QString& formula);
    const QString& selectionFormula() const { return m_selectionFormula; }
    // A select statement that replaces the file's own query; empty for the
    // file's query.
    Outcome setSqlQuery(const QString& query);
    const QString& sqlQuery() const { return m_sqlQuery; }
    // What the report covers, in words ("All employees"), for the page
    // header's "{covers}"; kept as set.
    void setCoverage(const QString& coverage) { m_coverage = coverage; }
    const QString& coverage() const { return m_coverage; }
    // The copies a run prints one after the other, each marked in the
    // file's "{copy}" ("Customer copy", "Shop copy"); none: one copy, whose
    // "{copy}" says nothing. Kept as set.
    void setCopies(const QStringList& marks) { m_copies = marks; }
    const QStringList& copies() const { return m_copies; }
    // Every later run completes its rows so; none: the rows as read. Kept
    // as set.
    void setRowsCompletion(RowsCompletion completion) { m_rowsCompletion = std::move(completion); }
    // The shop's settings every later run prints, instead of those the run
    // reads (rows supplied are read on no connection: without them, the
    // settings file's details and the computer's day). Kept as set.
    void setShop(const ShopSettings& shop) { m_shop = shop; }
    // 1 runs the report; other values do nothing.
    Outcome setAction(qint16 action);
    // Lays out rows the program supplies (for a file of "rows supplied")
    // and shows them, reading nothing from the database.
    Outcome showRows(const ReportRows& rows);

    // Lays out and shows rows the program supplies with the shop's settings
    // given, on a report file of "rows supplied": one run of its own.
    static Outcome showSupplied(const QString& reportFileName, const QString& windowTitle, const ShopSettings& shop,
                                const ReportRows& rows, QWidget* windowParent);

    // The window the report window and its messages stand over.
    QWidget* windowParent() const { return m_windowParent; }

    // What the last run sent and how many rows it reported (tests, people).
    const BoundStatement& lastStatement() const { return m_lastStatement; }
    qsizetype lastRowCount() const { return m_lastRowCount; }

private:
    Outcome run();
    Outcome show(const ReportDefinition& definition, ReportRows rows, const ShopSettings& shop);

    QString m_reportFileName;
    QString m_windowTitle;
    QPointer<QWidget> m_windowParent;
    QString m_connectText;
    QString m_selectionFormula;
    QString m_sqlQuery;
    QString m_coverage;
    QStringList m_copies;
    RowsCompletion m_rowsCompletion;
    std::optional<ShopSettings> m_shop;
    BoundStatement m_lastStatement;
    qsizetype m_lastRowCount = 0;
};
