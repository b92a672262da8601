#include "connectiontext.h"

#include <QRegularExpression>

#include <optional>

namespace {
constexpr QLatin1StringView UserKey("UID=");
constexpr QLatin1StringView PasswordKey(";PWD=");
constexpr QLatin1StringView SourceKey(";DSN=");

DataError refusedReportText(const QString& problem)
{
    return DataError{ReportError::ConnectionTextRefused,
                     QStringLiteral("The report's connection text cannot be used: %1.").arg(problem)};
}

DataError refusedSettings(const QString& why)
{
    return DataError{ErrorNumber::InvalidArgument, why};
}

struct BracedValue {
    QString value;
    qsizetype next = 0;  // where the key after the value begins
};

// The value in braces that begins at `at`, when its closing brace is
// followed by `nextKey`; a "}}" inside stands for one "}".
std::optional<BracedValue> bracedValueBefore(const QString& text, qsizetype at, QLatin1StringView nextKey)
{
    if (at >= text.size() || text[at] != u'{')
        return std::nullopt;
    BracedValue braced;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] != u'}') {
            braced.value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'}') {
            braced.value += u'}';
            ++i;
        } else {
            if (!QStringView(text).sliced(i + 1).startsWith(nextKey, Qt::CaseInsensitive))
                return std::nullopt;
            braced.next = i + 1;
            return braced;
        }
    }
    return std::nullopt;
}
}  // namespace

QString ConnectionText::dataSourceText(const ConnectionSettings& settings)
{
    return QStringLiteral("DSN=") + settings.dataSourceName;
}

QString ConnectionText::reportText(const ConnectionSettings& settings)
{
    return UserKey + attributeValue(settings.user) + PasswordKey + attributeValue(settings.password) + SourceKey
           + settings.dataSourceName;
}

Result<ConnectionSettings> ConnectionText::readReportText(const QString& text)
{
    if (text.isEmpty())
        return refusedReportText(QStringLiteral("none is set"));
    if (!text.startsWith(UserKey, Qt::CaseInsensitive))
        return refusedReportText(QStringLiteral("it does not begin with UID="));
    ConnectionSettings settings;
    qsizetype at = UserKey.size();
    if (const std::optional<BracedValue> user = bracedValueBefore(text, at, PasswordKey)) {
        settings.user = user->value;
        at = user->next;
    } else {
        const qsizetype password = text.indexOf(PasswordKey, at, Qt::CaseInsensitive);
        if (password < 0)
            return refusedReportText(QStringLiteral("it is not UID=…;PWD=…;DSN=…"));
        settings.user = text.mid(at, password - at);
        at = password;
    }
    at += PasswordKey.size();
    if (const std::optional<BracedValue> password = bracedValueBefore(text, at, SourceKey)) {
        settings.password = password->value;
        at = password->next;
    } else {
        const qsizetype source = text.lastIndexOf(SourceKey, -1, Qt::CaseInsensitive);
        if (source < at)
            return refusedReportText(QStringLiteral("it is not UID=…;PWD=…;DSN=…"));
        settings.password = text.mid(at, source - at);
        at = source;
    }
    settings.dataSourceName = text.mid(at + SourceKey.size());
    if (settings.dataSourceName.isEmpty())
        return refusedReportText(QStringLiteral("it names no data source"));
    return settings;
}

// Qt's ODBC driver reads the text it is given as a data source name and
// puts "DSN=" in front, unless it holds "DRIVER=" or "SERVER=" (then it is
// taken as a whole connection text) or ".dsn" (then it names a file data
// source); it adds the user and password itself unquoted, so they are
// written here instead, each as a value the database driver cannot read as
// further attributes. psqlODBC reads a password in braces but takes braces
// around a user name as part of the name; the SQLite driver reads no braces
// at all and cuts every value at the first ";".
Result<QString> ConnectionText::driverText(const ConnectionSettings& settings, bool driverReadsBraces)
{
    static const QRegularExpression notInDataSourceName(QStringLiteral("[\\[\\]{}(),;?*=!@\\\\]"));
    static const QRegularExpression notInUserName(QStringLiteral("[;{}]"));
    const QString& name = settings.dataSourceName;
    if (name.contains(notInDataSourceName))
        return refusedSettings(QStringLiteral("The data source name \"%1\" in the settings holds a character that ODBC "
                                              "does not allow in a data source name: []{}(),;?*=!@\\.")
                                   .arg(name));
    if (settings.user.contains(notInUserName))
        return refusedSettings(QStringLiteral("The user name in the settings holds \";\", \"{\" or \"}\", which the "
                                              "database driver cannot take as part of a user name."));
    if (!driverReadsBraces && settings.password.contains(QLatin1Char(';')))
        return refusedSettings(QStringLiteral("The password in the settings holds \";\", which the driver of the data "
                                              "source \"%1\" cannot take as part of a password. Choose a password "
                                              "without it.")
                                   .arg(name));
    QString attributes;
    if (!settings.user.isEmpty())
        attributes += QStringLiteral(";UID=") + settings.user;
    if (!settings.password.isEmpty())
        attributes += PasswordKey + attributeValue(settings.password);
    if (attributes.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return refusedSettings(QStringLiteral("The user name or password in the settings holds \".dsn\", which Qt's "
                                              "ODBC driver would read as the name of a data source file."));
    const QString text = name + attributes;
    static const QRegularExpression wholeText(QStringLiteral("DRIVER=|SERVER="),
                                              QRegularExpression::CaseInsensitiveOption);
    return text.contains(wholeText) ? QStringLiteral("DSN=") + text : text;
}

QString ConnectionText::attributeValue(const QString& value)
{
    static const QRegularExpression needsBraces(QStringLiteral("[;{}=]|^\\s|\\s$"));
    if (!value.contains(needsBraces))
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}
