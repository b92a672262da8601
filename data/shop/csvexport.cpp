#include "csvexport.h"

#include "connection.h"
#include "dialect.h"
#include "schema.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QAtomicInteger>
#include <QFileDevice>
#include <QIODevice>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {
constexpr const char* NeverExported = "security";
constexpr qint64 RowsPerProgress = 1000;
const QString LineEnd = QStringLiteral("\r\n");

QString uniqueExportName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("kelmora-export-%1").arg(++counter);
}

// Spreadsheets take a cell that begins with one of these for a formula, in
// their full-width and small forms as well (which normalize to them).
bool isFormulaSign(QChar character)
{
    static const QString signs = QStringLiteral("=+-@");
    if (signs.contains(character))
        return true;
    if (character.unicode() < 0x80)
        return false;
    const QString normalized = QString(character).normalized(QString::NormalizationForm_KC);
    return normalized.size() == 1 && signs.contains(normalized.front());
}

// What a spreadsheet may pass over before it looks for a formula: blanks of
// every width and the invisible format characters (zero-width space and
// joiners, the byte order mark, direction marks).
bool isPassedOver(QChar character)
{
    return character.isSpace() || character.category() == QChar::Other_Format;
}

// Whether a cell that begins here would run as a formula: a tab or a
// carriage return first, or a formula sign after blanks and invisible
// characters.
bool runsAsFormula(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    if (cell.front() == u'\t' || cell.front() == u'\r')
        return true;
    const auto sign = std::find_if_not(cell.begin(), cell.end(), isPassedOver);
    return sign != cell.end() && isFormulaSign(*sign);
}

// A "'" where a cell that would run as a formula begins: at the start of the
// text, and after each ";" in it, where a spreadsheet that splits lines on
// ";" begins a cell.
QString guarded(const QString& text)
{
    if (!text.contains(u';'))
        return runsAsFormula(text) ? QLatin1Char('\'') + text : text;
    QString result;
    result.reserve(text.size() + 1);
    qsizetype cellStart = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text.at(at) != u';')
            continue;
        const QStringView cell = QStringView(text).sliced(cellStart, at - cellStart);
        if (runsAsFormula(cell))
            result += QLatin1Char('\'');
        result += cell;
        if (at < text.size())
            result += QLatin1Char(';');
        cellStart = at + 1;
    }
    return result;
}

QString quotedWhenNeeded(QString text)
{
    // A ";" as well: some spreadsheets split on it.
    static const QString special = QStringLiteral(",;\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); }))
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString textField(const QString& text, CsvExport::FormulaGuard guard)
{
    return quotedWhenNeeded(guard == CsvExport::FormulaGuard::On ? guarded(text) : text);
}

// The system's reason for the last failed write, or 0. A device may take
// part of a line and fail only on the rest (a disk that fills up midway), so
// the rest is written again until the device says why it takes no more.
int writeLine(QIODevice& device, const QStringList& fields)
{
    const QByteArray line = (fields.join(QLatin1Char(',')) + LineEnd).toUtf8();
    for (qsizetype done = 0; done < line.size();) {
        errno = 0;
        const qint64 written = device.write(line.constData() + done, line.size() - done);
        if (written <= 0)
            return errno ? errno : EIO;
        done += written;
    }
    return 0;
}

// Writes what a file device still holds; the system's reason when it fails.
int flushed(QIODevice& device)
{
    auto* file = qobject_cast<QFileDevice*>(&device);
    errno = 0;
    if (!file || file->flush())
        return 0;
    return errno ? errno : EIO;
}

Result<qint64> rowCount(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select count(*) from ") + connection.dialect().quoted(table)) || !query.next())
        return sqlFailure(query.lastError());
    return query.value(0).toLongLong();
}

DataError unwritable(const QIODevice& device, int reason)
{
    if (reason == ENOSPC || reason == EDQUOT)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The file cannot be written: the disk is full. Make room on it, or write "
                                        "the file to another disk.")};
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The file cannot be written: %1").arg(device.errorString())};
}

Result<qint64> writeRows(QSqlDatabase& database, const QString& table, qint64 total, QIODevice& device,
                         const CsvExport::Progress& progress, CsvExport::FormulaGuard guard)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(QStringLiteral("select * from ") + table))
        return sqlFailure(query.lastError());
    const TableSpec* spec = Schema::table(table);
    const QSqlRecord record = query.record();
    QStringList names;
    std::vector<ColumnKind> kinds;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
        const ColumnSpec* column = spec ? spec->column(record.fieldName(i)) : nullptr;
        kinds.push_back(column ? column->kind : ValueConversion::kindOfDriverType(record.field(i).metaType()));
    }
    QStringList header;
    for (const QString& name : names)
        header << textField(name, guard);
    if (const int failed = writeLine(device, header))
        return unwritable(device, failed);

    qint64 written = 0;
    QStringList fields;
    while (query.next()) {
        fields.clear();
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const Result<FieldValue> value = ValueConversion::fromDriver(query.value(int(i)), kinds[i]);
            if (!value.ok())
                return DataError{value.error().number, QStringLiteral("Row %1, column %2: %3")
                                                           .arg(written + 1)
                                                           .arg(names[i], value.error().description)};
            fields << CsvExport::field(value.value(), guard);
        }
        if (const int failed = writeLine(device, fields))
            return unwritable(device, failed);
        if (++written % RowsPerProgress == 0 && progress)
            progress(written, total);
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    if (const int failed = flushed(device))
        return unwritable(device, failed);
    if (progress)
        progress(written, total);
    return written;
}
}  // namespace

QStringList CsvExport::tables()
{
    QStringList names;
    for (const TableSpec& spec : Schema::tables()) {
        if (QLatin1String(spec.name) != QLatin1String(NeverExported))
            names << QLatin1String(spec.name);
    }
    return names;
}

Outcome CsvExport::checkTable(const QString& table)
{
    // Tested first, since tables() leaves this name out and the check below would refuse it as a
    // table that does not exist.
    if (table == QLatin1String(NeverExported))
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The security table holds the shop's password; it is never exported.")};
    if (!tables().contains(table))
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("There is no table %1 to export; the tables are %2.")
                                                           .arg(table, tables().join(QLatin1String(", ")))};
    return {};
}

QString CsvExport::field(const FieldValue& value, FormulaGuard guard)
{
    if (value.isNull())
        return {};
    if (value.kind() == ColumnKind::Text)
        return textField(value.textValue(), guard);
    return quotedWhenNeeded(value.toTextOrEmpty());
}

Result<qint64> CsvExport::write(Connection& connection, const QString& table, QIODevice& device, const Progress& progress,
                                FormulaGuard guard)
{
    if (const Outcome checked = checkTable(table); !checked.ok())
        return checked.error();
    const Result<qint64> total = rowCount(connection, table);
    if (!total.ok())
        return total.error();
    // A connection of its own that streams the rows, so that a large table
    // is never held whole in memory by the driver.
    const QString name = uniqueExportName();
    Result<qint64> written = qint64(0);
    {
        QSqlDatabase streaming = QSqlDatabase::cloneDatabase(connection.database(), name);
        streaming.setDatabaseName(streaming.databaseName() + QLatin1Char(';') + connection.dialect().streamingOptions());
        if (!streaming.open())
            written = sqlFailure(streaming.lastError());
        else
            written = writeRows(streaming, table, total.value(), device, progress, guard);
        streaming.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}
