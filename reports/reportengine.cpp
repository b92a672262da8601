#include "reportengine.h"

#include "connection.h"
#include "messageseam.h"
#include "reporterror.h"
#include "reportfile.h"
#include "reportlayout.h"
#include "reportwindow.h"
#include "selectionformula.h"
#include "selectionmatch.h"

#include <QDate>

namespace {
constexpr QLatin1StringView UserKey("UID=");
constexpr QLatin1StringView PasswordKey(";PWD=");
constexpr QLatin1StringView SourceKey(";DSN=");

// Never quotes the text: it holds the password.
DataError refusedConnectText(const QString& problem)
{
    return DataError{ReportError::ConnectionTextRefused,
                     QStringLiteral("The report's connection text cannot be used: %1.").arg(problem)};
}
}  // namespace

ReportEngine::ReportEngine(QString reportFileName, QString windowTitle, QWidget* windowParent)
    : m_reportFileName(std::move(reportFileName)), m_windowTitle(std::move(windowTitle)), m_windowParent(windowParent)
{
}

Result<ConnectionSettings> ReportEngine::readConnectText(const QString& connectText)
{
    // The user ends at the first ";PWD=" and the data source begins after
    // the last ";DSN=", so that a password may hold either.
    if (!connectText.startsWith(UserKey, Qt::CaseInsensitive))
        return refusedConnectText(QStringLiteral("it does not begin with UID="));
    const qsizetype password = connectText.indexOf(PasswordKey, UserKey.size(), Qt::CaseInsensitive);
    const qsizetype source = connectText.lastIndexOf(SourceKey, -1, Qt::CaseInsensitive);
    if (password < 0 || source < password + PasswordKey.size())
        return refusedConnectText(QStringLiteral("it is not UID=…;PWD=…;DSN=…"));
    ConnectionSettings settings;
    settings.user = connectText.mid(UserKey.size(), password - UserKey.size());
    settings.password = connectText.mid(password + PasswordKey.size(), source - password - PasswordKey.size());
    settings.dataSourceName = connectText.mid(source + SourceKey.size());
    if (settings.dataSourceName.isEmpty())
        return refusedConnectText(QStringLiteral("it names no data source"));
    return settings;
}

Outcome ReportEngine::setConnect(const QString& connectText)
{
    m_connectText = connectText;
    return readConnectText(connectText).outcome();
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
    if (m_connectText.isEmpty())
        return refusedConnectText(QStringLiteral("none is set"));
    const Result<ConnectionSettings> settings = readConnectText(m_connectText);
    if (!settings.ok())
        return settings.error();
    const Result<std::optional<SelectionNode>> selection = SelectionFormula::parse(m_selectionFormula);
    if (!selection.ok())
        return selection.error();

    Connection connection;
    if (const Outcome opened = connection.open(settings.value()); !opened.ok())
        return opened;
    const QString query = m_sqlQuery.isEmpty() ? definition.value().query : m_sqlQuery;
    Result<ReportRows> rows = readRows(connection, query, selection.value());
    connection.close();
    if (!rows.ok())
        return rows.error();
    m_lastStatement = rows.value().statement;
    m_lastRowCount = qsizetype(rows.value().rows.size());

    const Result<ReportDocument> document =
        ReportLayout::lay(definition.value(), rows.value(), {m_windowTitle, QDate::currentDate(), m_coverage});
    if (!document.ok())
        return document.error();
    ReportWindow window(document.value(), m_windowParent);
    MessageSeam::execDialog(window);
    return {};
}
