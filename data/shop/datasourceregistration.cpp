#include "datasourceregistration.h"

#include "datasourceregistry.h"
#include "embeddeddatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>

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

namespace {
Entries sqliteEntries(const QString& databaseFile, const QString& driver)
{
    return {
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
    };
}
}  // namespace

Outcome DataSourceRegistration::checkSqliteValues(const QString& databaseFile, const QString& driver)
{
    return checkValues(sqliteEntries(databaseFile, driver));
}

Outcome DataSourceRegistration::registerSqlite(const QString& name, const QString& databaseFile, const QString& driver)
{
    if (databaseFile.isEmpty())
        return refusal(QStringLiteral("The data source %1 needs a database file.").arg(name));
    return appendSection(name, sqliteEntries(databaseFile, driver));
}

// A list of servers (a primary and its standby) is local only when each is.
QString DataSourceRegistration::defaultSslMode(const QString& host)
{
    const auto isLocal = [](const QString& one) {
        return one.isEmpty() || one.startsWith(QLatin1Char('/'))
               || one.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
               || one.startsWith(QLatin1String("127.")) || one == QLatin1String("::1");
    };
    const QStringList hosts = host.split(QLatin1Char(','));
    const bool local = std::all_of(hosts.begin(), hosts.end(), [&](const QString& one) { return isLocal(one.trimmed()); });
    return local ? QStringLiteral("prefer") : QStringLiteral("require");
}

QStringList DataSourceRegistration::sslModes()
{
    return {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
            QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
}

Outcome DataSourceRegistration::registerPostgreSQL(const QString& name, const QString& host, int port,
                                               const QString& database, const QString& driver,
                                               const QString& sslMode)
{
    if (port < 1 || port > 65535)
        return refusal(QStringLiteral("%1 is not a port number.").arg(port));
    const QString encryption = sslMode.isEmpty() ? defaultSslMode(host) : sslMode;
    if (!sslModes().contains(encryption))
        return refusal(QStringLiteral("\"%1\" is not an SSL mode; it is one of %2.")
                           .arg(encryption, sslModes().join(QLatin1String(", "))));
    Entries entries = {
        {QStringLiteral("Description"), QLatin1String(Description)},
        {QStringLiteral("Driver"), driver},
        {QStringLiteral("Servername"), host},
        {QStringLiteral("Port"), QString::number(port)},
        {QStringLiteral("Database"), database},
        {QStringLiteral("ReadOnly"), QStringLiteral("No")},
        // Debian's driver entry turns the communication log on, which leaves
        // a /tmp/psqlodbc_*.log of every session readable by every user.
        {QStringLiteral("CommLog"), QStringLiteral("0")},
        {QStringLiteral("Debug"), QStringLiteral("0")},
        // Names, phones and the password's hash cross the network: encrypted
        // whenever the server offers it, and always once it is another host.
        {QStringLiteral("SSLmode"), encryption},
    };
    // Several servers, a primary and its standby: the counter takes the one
    // that accepts writes, and after a failover the promoted one.
    if (host.contains(QLatin1Char(',')))
        entries.push_back({QStringLiteral("pqopt"), QStringLiteral("target_session_attrs=read-write")});
    return appendSection(name, entries);
}
