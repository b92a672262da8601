#include "datasourceregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRegularExpression>

#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace {
using Entries = QList<QPair<QString, QString>>;

// unixODBC refuses longer data source names (SQL_MAX_DSN_LENGTH).
constexpr qsizetype MaxNameLength = 32;
constexpr const char* Description = "Kelmora DB shop database";

DataError refusal(const QString& description)
{
    return DataError{ErrorNumber::InvalidArgument, description};
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// unixODBC trims names and values and ends them at the line's end, so a
// blank at either end or a line break would not survive a reading.
bool survivesIni(const QString& text)
{
    return !text.isEmpty() && text.trimmed() == text && !hasControlCharacter(text);
}

Outcome checkName(const QString& name)
{
    if (!survivesIni(name) || name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))
        || name.size() > MaxNameLength)
        return refusal(QStringLiteral("\"%1\" cannot be a data source name: it needs 1 to %2 characters without "
                                      "brackets, line breaks or blanks at either end.")
                           .arg(name)
                           .arg(MaxNameLength));
    return {};
}

Outcome checkValues(const Entries& entries)
{
    for (const auto& [key, value] : entries) {
        if (!survivesIni(value))
            return refusal(QStringLiteral("The data source's %1 \"%2\" cannot be written: it must not be empty, "
                                          "hold line breaks or begin or end with a blank.")
                               .arg(key, value));
    }
    return {};
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The name of the section that a header line opens; nothing for other lines.
// Lenient on purpose: any line that could be read as a header counts.
std::optional<QString> sectionHeader(const QByteArray& line)
{
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype end = line.indexOf(']');
    return QString::fromUtf8(end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The lines of the first section of this name; nothing when there is none.
std::optional<QList<QByteArray>> sectionLines(const QByteArray& content, const QString& name)
{
    std::optional<QList<QByteArray>> section;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (const std::optional<QString> header = sectionHeader(line)) {
            if (section)
                break;
            if (sameName(*header, name))
                section.emplace();
        } else if (section) {
            section->append(line);
        }
    }
    return section;
}

bool fileDefines(const QString& path, const QString& name)
{
    return sectionLines(contentOf(path), name).has_value();
}

QByteArray sectionText(const QString& name, const Entries& entries)
{
    QString text = QLatin1Char('[') + name + QStringLiteral("]\n");
    for (const auto& [key, value] : entries)
        text += key + QLatin1Char('=') + value + QLatin1Char('\n');
    return text.toUtf8();
}

// The blank line that sets the new section apart, after whatever the file
// holds; a last line without its line break gets one.
QByteArray separatorAfter(const QByteArray& content)
{
    if (content.isEmpty())
        return {};
    if (!content.endsWith('\n'))
        return "\n\n";
    if (!content.endsWith("\n\n"))
        return "\n";
    return {};
}

Outcome appendSection(const QString& name, const Entries& entries)
{
    if (const Outcome checked = checkName(name); !checked.ok())
        return checked;
    if (const Outcome checked = checkValues(entries); !checked.ok())
        return checked;

    const QString existing = DataSourceRegistry::definingFile(name);
    if (!existing.isEmpty())
        return refusal(
            QStringLiteral("The data source %1 exists already in %2; it is left as it is.").arg(name, existing));

    const QString path = DataSourceRegistry::userFilePath();
    QFile file(path);
    const bool isNew = !file.exists();
    QByteArray content;
    if (!isNew) {
        if (!file.open(QIODevice::ReadOnly))
            return refusal(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
        content = file.readAll();
        file.close();
    } else if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return refusal(QStringLiteral("The folder of %1 cannot be made.").arg(path));
    }

    // Appending leaves every byte already in the file where it was.
    const QByteArray addition = separatorAfter(content) + sectionText(name, entries);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return refusal(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    if (isNew)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(addition) != addition.size() || !file.flush())
        return refusal(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    file.close();
    return {};
}
}  // namespace

QString DataSourceRegistry::userFilePath()
{
    const QString chosen = qEnvironmentVariable("ODBCINI");
    if (!chosen.isEmpty())
        return chosen;
    // Like unixODBC: the passwd entry's home, "/home" when there is none.
    QString home = QStringLiteral("/home");
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        home = QFile::decodeName(entry->pw_dir);
    return home + QStringLiteral("/.odbc.ini");
}

QString DataSourceRegistry::systemFilePath()
{
    const QString folder = qEnvironmentVariable("ODBCSYSINI");
    return (folder.isEmpty() ? QStringLiteral("/etc") : folder) + QStringLiteral("/odbc.ini");
}

QString DataSourceRegistry::definingFile(const QString& name)
{
    for (const QString& path : {userFilePath(), systemFilePath()}) {
        if (fileDefines(path, name))
            return path;
    }
    return {};
}

bool DataSourceRegistry::exists(const QString& name)
{
    return !definingFile(name).isEmpty();
}

DataError DataSourceRegistry::withSetupAdvice(const DataError& failure, const QString& name)
{
    if (exists(name))
        return failure;
    return DataError{failure.number,
                     failure.description
                         + QStringLiteral("\nThere is no data source %1 on this computer: run kelmora-admin setup "
                                          "to prepare it, then start the program again.")
                               .arg(name)};
}

std::optional<Engine> DataSourceRegistry::driverEngine(const QString& name)
{
    static const QRegularExpression server(QStringLiteral("psql|postgres"), QRegularExpression::CaseInsensitiveOption);
    const QString driver = value(name, QStringLiteral("Driver"));
    if (driver.contains(server))
        return Engine::PostgreSQL;
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return Engine::SQLite;
    return std::nullopt;
}

QString DataSourceRegistry::value(const QString& name, const QString& key)
{
    const QString file = definingFile(name);
    if (file.isEmpty())
        return {};
    const std::optional<QList<QByteArray>> section = sectionLines(contentOf(file), name);
    if (!section)
        return {};
    for (const QByteArray& line : *section) {
        if (line.startsWith('#') || line.startsWith(';'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && sameName(QString::fromUtf8(line.left(equals)).trimmed(), key))
            return QString::fromUtf8(line.mid(equals + 1)).trimmed();
    }
    return {};
}

Outcome DataSourceRegistry::registerSqlite(const QString& name, const QString& databaseFile, const QString& driver)
{
    if (databaseFile.isEmpty())
        return refusal(QStringLiteral("The data source %1 needs a database file.").arg(name));
    return appendSection(name, {
        {QStringLiteral("Description"), QLatin1String(Description)},
        {QStringLiteral("Driver"), driver},
        {QStringLiteral("Database"), QFileInfo(databaseFile).absoluteFilePath()},
        // Another connection's lock is waited for instead of failing at once.
        {QStringLiteral("Timeout"), QString::number(EmbeddedDatabase::BusyTimeoutMilliseconds)},
        // A missing file fails the connection instead of becoming an empty database.
        {QStringLiteral("NoCreat"), QStringLiteral("1")},
        // Readers and the one writer do not block each other, whoever made the file.
        {QStringLiteral("JournalMode"), QStringLiteral("WAL")},
        // With the step interface counts and sums come back as text, and with
        // long names columns are called "table.column": the program relies on
        // neither, so both stay off whatever the driver's defaults become.
        {QStringLiteral("StepAPI"), QStringLiteral("0")},
        {QStringLiteral("LongNames"), QStringLiteral("0")},
    });
}

Outcome DataSourceRegistry::registerPostgreSQL(const QString& name, const QString& host, int port,
                                               const QString& database, const QString& driver)
{
    if (port < 1 || port > 65535)
        return refusal(QStringLiteral("%1 is not a port number.").arg(port));
    return appendSection(name, {
        {QStringLiteral("Description"), QLatin1String(Description)},
        {QStringLiteral("Driver"), driver},
        {QStringLiteral("Servername"), host},
        {QStringLiteral("Port"), QString::number(port)},
        {QStringLiteral("Database"), database},
        {QStringLiteral("ReadOnly"), QStringLiteral("No")},
    });
}
