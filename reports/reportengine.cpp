#include "reportengine.h"

#include "connection.h"
#include "connectiontext.h"
#include "messageseam.h"
#include "printjob.h"
#include "reportfile.h"
#include "reportlayout.h"
#include "reportwindow.h"
#include "selectionformula.h"
#include "secrettext.h"
#include "selectionmatch.h"
#include "settings.h"
#include "shopsettings.h"

#include <QDate>

#include <algorithm>
#include <optional>

ReportEngine::ReportEngine(QString reportFileName, QString windowTitle, QWidget* windowParent)
    : m_reportFileName(std::move(reportFileName)), m_windowTitle(std::move(windowTitle)), m_windowParent(windowParent)
{
}

Outcome ReportEngine::setConnect(const QString& connectText)
{
    m_connectText = connectText;
    return ConnectionText::readReportText(connectText).outcome();
}

Outcome ReportEngine::setSelectionFormula(const QString& formula)
{
    m_selectionFormula = formula;
    return SelectionFormula::parse(formula).outcome();
}

Outcome ReportEngine::setSqlQuery(const QString& query)
{
    m_sqlQuery = query;
    return {};
}

Outcome ReportEngine::setAction(qint16 action)
{
    if (action != 1)
        return {};
    return run();
}

namespace {
// The rows of the query that the selection keeps: the database narrows
// them as far as it decides exactly as the program does, the program
// decides the rest. The whole selection is checked against the table first,
// so that a field it does not have is refused alike wherever it stands.
Result<ReportRows> readRows(Connection& connection, const QString& query, const std::optional<SelectionNode>& selection)
{
    if (!selection)
        return ReportQuery::read(connection, query, nullptr);
    const SelectionMatch::Split split = SelectionMatch::split(*selection);
    // With nothing left for the program, the database part is the whole selection, and reading
    // with it makes the separate check needless.
    if (!split.program.empty()) {
        if (const Result<BoundStatement> checked = ReportQuery::build(connection, query, &*selection); !checked.ok())
            return checked.error();
    }
    Result<ReportRows> rows = ReportQuery::read(connection, query, split.database ? &*split.database : nullptr);
    if (!rows.ok())
        return rows;
    if (const Outcome kept = SelectionMatch::keep(rows.value(), split.program); !kept.ok())
        return kept.error();
    return rows;
}
}  // namespace

Outcome ReportEngine::run()
{
    m_lastStatement = {};
    m_lastRowCount = 0;
    const Result<ReportDefinition> definition = ReportFiles::read(m_reportFileName);
    if (!definition.ok())
        return definition.error();
    if (definition.value().rowsSupplied)
        return DataError{ReportError::FileRefused, QStringLiteral("The report file %1 prints the rows the program hands it; "
                                                                  "it has no query to run.")
                                                       .arg(m_reportFileName)};
    const Result<ConnectionSettings> settings = ConnectionText::readReportText(m_connectText);
    if (!settings.ok())
        return settings.error();
    const Result<std::optional<SelectionNode>> selection = SelectionFormula::parse(m_selectionFormula);
    if (!selection.ok())
        return selection.error();

    Connection connection;
    const Outcome opened = connection.open(settings.value());
    // The text has done its work once the connection is open: the password
    // is not kept for the screen's life.
    if (opened.ok())
        SecretText::wipe(m_connectText);
    if (!opened.ok())
        return opened;
    const QString query = m_sqlQuery.isEmpty() ? definition.value().query : m_sqlQuery;
    Result<ReportRows> rows = readRows(connection, query, selection.value());
    // The shop's details and day as the shop's database keeps them, for
    // every counter alike.
    std::optional<ShopSettings> shop = m_shop;
    if (rows.ok() && !shop) {
        Result<ShopSettings> read = ShopSettings::read(connection);
        if (read.ok())
            shop = std::move(read.value());
        else
            rows = read.error();
    }
    if (rows.ok() && m_rowsCompletion) {
        if (const Outcome completed = m_rowsCompletion(connection, definition.value().namedColumns(), rows.value());
            !completed.ok())
            rows = completed.error();
    }
    connection.close();
    if (!rows.ok())
        return rows.error();
    m_lastStatement = rows.value().statement;
    m_lastRowCount = qsizetype(rows.value().size());

    return show(definition.value(), std::move(rows.value()), *shop);
}

Outcome ReportEngine::showRows(const ReportRows& rows)
{
    const Result<ReportDefinition> definition = ReportFiles::read(m_reportFileName);
    if (!definition.ok())
        return definition.error();
    m_lastStatement = {};
    m_lastRowCount = qsizetype(rows.size());
    return show(definition.value(), rows, m_shop.value_or(ShopSettings()));
}

namespace {
// One document of the copies' pages, one copy after the other, on the page
// of the longest (copies on a roll may differ in length by a line).
ReportDocument joined(std::vector<ReportDocument> copies)
{
    const auto longest = std::max_element(copies.begin(), copies.end(), [](const ReportDocument& a, const ReportDocument& b) {
        return a.pageLayout().fullRect(QPageLayout::Millimeter).height()
               < b.pageLayout().fullRect(QPageLayout::Millimeter).height();
    });
    ReportDocument document(copies.front().title(), longest->pageLayout());
    document.setName(copies.front().name());
    document.setFileName(copies.front().fileName());
    for (const ReportDocument& copy : copies)
        document.appendPages(copy);
    return document;
}
}  // namespace

Outcome ReportEngine::show(const ReportDefinition& fileDefinition, ReportRows rows, const ShopSettings& shop)
{
    const Result<PrintSettings> print = PrintSettings::read(PrintJob::settingsSectionOf(m_reportFileName));
    if (!print.ok())
        return print.error();
    // A sheet the counter prints this report on instead of the file's own.
    ReportDefinition definition = fileDefinition;
    if (print.value().paper != PrintSettings::Sheet::Report && !definition.onRoll())
        definition.pageSize = PrintJob::pageSizeOf(print.value().paper);
    ReportLayout::Run run{m_windowTitle, shop.today(), m_coverage, shop.details()};
    std::vector<ReportDocument> copies;
    const QStringList marks = m_copies.isEmpty() ? QStringList{QString()} : m_copies;
    for (qsizetype copy = 0; copy < marks.size(); ++copy) {
        run.copy = marks[copy];
        // Each copy's pages hold the rows; the last takes them.
        Result<ReportDocument> document =
            ReportLayout::lay(definition, copy + 1 < marks.size() ? ReportRows(rows) : std::move(rows), run);
        if (!document.ok())
            return document.error();
        copies.push_back(std::move(document.value()));
    }
    ReportDocument document = copies.size() == 1 ? std::move(copies.front()) : joined(std::move(copies));
    if (print.value().withoutAsking) {
        const Result<bool> printed = PrintJob::print(m_windowParent, print.value(),
                                                     ReportWindow::printedPages(document), QString());
        return printed.outcome();
    }
    ReportWindow window(std::move(document), m_windowParent, print.value());
    MessageSeam::execDialog(window);
    return {};
}

Outcome ReportEngine::showSupplied(const QString& reportFileName, const QString& windowTitle, const ShopSettings& shop,
                                   const ReportRows& rows, QWidget* windowParent)
{
    ReportEngine engine(reportFileName, windowTitle, windowParent);
    engine.setShop(shop);
    return engine.showRows(rows);
}
