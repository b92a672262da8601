/*
 * Answers questions about ODBC data sources by reading the user's and the system's ini files
 * directly. Each question starts at definingFile(), which picks the first file with a section of
 * the name; value() then takes one key from that section, driverEngine() reads the engine out of
 * the "Driver" value, and keeping() asks that engine's dialect where the data lives. Nothing is
 * cached, so each call reads the files again and sees changes made meanwhile.
 */
#include "datasourceregistry.h"

#include "dialect.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace {
QByteArray contentOf(const QString& path)
{
    // A file that is missing or cannot be opened counts as empty, so it defines no data source and
    // the search goes on to the next file.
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
    // Without a closing bracket the rest of the line is the name: "[shop" and "[ shop ] x" both
    // give "shop".
    const qsizetype end = line.indexOf(']');
    return QString::fromUtf8(end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    // Only b is trimmed here, so callers pass a already trimmed.
    return a.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The lines of the first section of this name; nothing when there is none.
std::optional<QList<QByteArray>> sectionLines(const QByteArray& content, const QString& name)
{
    std::optional<QList<QByteArray>> section;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (const std::optional<QString> header = sectionHeader(line)) {
            // The next header ends the section, even one that repeats the name, so later
            // duplicates are not merged in. A section without lines still yields an empty list,
            // which fileDefines() counts as defined.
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

}  // namespace

QString DataSourceRegistry::userFilePath()
{
    const QString chosen = qEnvironmentVariable("ODBCINI");
    if (!chosen.isEmpty())
        return chosen;
    // Like unixODBC: the passwd entry's home, "/home" when there is none.
    QString home = QStringLiteral("/home");
    // getpwuid() gives null when the user has no passwd entry.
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
    // Matches a driver list name such as "PostgreSQL Unicode" as well as a library path containing
    // "psqlodbc".
    static const QRegularExpression server(QStringLiteral("psql|postgres"), QRegularExpression::CaseInsensitiveOption);
    const QString driver = value(name, QStringLiteral("Driver"));
    if (driver.contains(server))
        return Engine::PostgreSQL;
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return Engine::SQLite;
    return std::nullopt;
}

DataSourceRegistry::Keeping DataSourceRegistry::keeping(const QString& name)
{
    const std::optional<Engine> engine = driverEngine(name);
    if (!engine)
        return Keeping::Unknown;
    return Dialect::forEngine(*engine)->capabilities().keepsAFileHere ? Keeping::File : Keeping::Server;
}

QString DataSourceRegistry::value(const QString& name, const QString& key)
{
    const QString file = definingFile(name);
    if (file.isEmpty())
        return {};
    // The file is read a second time after definingFile(), so the section may be gone by now.
    const std::optional<QList<QByteArray>> section = sectionLines(contentOf(file), name);
    if (!section)
        return {};
    for (const QByteArray& line : *section) {
        if (line.startsWith('#') || line.startsWith(';'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // A line without "=" or with nothing before it is skipped. Only the first "=" divides, so
        // "Database = /a=b" gives "/a=b".
        if (equals > 0 && sameName(QString::fromUtf8(line.left(equals)).trimmed(), key))
            return QString::fromUtf8(line.mid(equals + 1)).trimmed();
    }
    return {};
}
