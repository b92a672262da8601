/*
 * Builds the text of a systemd user service and timer that run the admin program's backup command
 * once a day, and says where such units live. The constructor only stores the program, folder,
 * count and time; serviceText and timerText turn them into strings, and nothing here writes to the
 * disk or calls systemd. Neither text method checks its values, so a caller has to pass them
 * through unwritable first.
 */
#include "backuptimer.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>

namespace Admin {
namespace {
// A word of a unit file in double quotes: systemd reads \\ and \" as the
// characters, expands %-specifiers and, on a command line, $VARIABLES, so
// those are doubled.
QString unitWord(QString word)
{
    // Backslashes go first, since the next line adds backslashes of its own: a"b becomes a\"b,
    // while the other order would double the new backslash and let the quote end the word early.
    word.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    word.replace(QLatin1Char('"'), QLatin1String("\\\""));
    word.replace(QLatin1Char('%'), QLatin1String("%%"));
    word.replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + word + QLatin1Char('"');
}
}  // namespace

const QStringList& BackupTimer::passedVariables()
{
    static const QStringList names = {QStringLiteral("KELMORA_CONFIG"), QStringLiteral("XDG_CONFIG_HOME"),
                                      QStringLiteral("XDG_DATA_HOME"),  QStringLiteral("ODBCINI"),
                                      QStringLiteral("ODBCSYSINI"),     QStringLiteral("ODBCINSTINI")};
    return names;
}

BackupTimer::BackupTimer(QString adminProgram, QString folder, int keep, QTime at)
    : m_adminProgram(std::move(adminProgram)), m_folder(std::move(folder)), m_keep(keep), m_at(at)
{
}

QString BackupTimer::serviceText() const
{
    QString text = QStringLiteral("[Unit]\n"
                                  "Description=Kelmora DB: the shop's nightly backup\n"
                                  "\n"
                                  "[Service]\n"
                                  "Type=oneshot\n");
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : passedVariables()) {
        // An unset variable and an empty one are treated alike: neither gets an Environment line.
        if (environment.value(name).isEmpty())
            continue;
        // systemd starts the service in /, so a path is passed on whole;
        // ODBCINSTINI is a name inside ODBCSYSINI.
        const QString value = name == QLatin1String("ODBCINSTINI") ? environment.value(name)
                                                                    : QFileInfo(environment.value(name)).absoluteFilePath();
        text += QStringLiteral("Environment=") + unitWord(name + QLatin1Char('=') + value) + u'\n';
    }
    QStringList command = {m_adminProgram, QStringLiteral("backup"), QStringLiteral("--to"), m_folder,
                           QStringLiteral("--keep"), QString::number(m_keep)};
    // Each word is quoted on its own before joining, so a folder such as /srv/shop copies stays
    // one argument after --to.
    std::transform(command.begin(), command.end(), command.begin(), unitWord);
    text += QStringLiteral("ExecStart=") + command.join(QLatin1Char(' ')) + u'\n';
    return text;
}

// A time of 02:30 gives 02:30 for the description and 02:30:00 for OnCalendar, as the zeros in the
// second format are literal; seconds held in m_at are dropped.
QString BackupTimer::timerText() const
{
    // Persistent: a night the computer was off, the backup runs when it
    // is next started.
    return QStringLiteral("[Unit]\n"
                          "Description=Kelmora DB: the shop's backup every night at %1\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=*-*-* %2\n"
                          "Persistent=true\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(m_at.toString(QStringLiteral("HH:mm")), m_at.toString(QStringLiteral("HH:mm:00")));
}

QString BackupTimer::unitFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user");
}

std::optional<QString> BackupTimer::unwritable(const QString& value)
{
    // A tab is refused as well, since the test covers the whole Unicode control category and not
    // line breaks alone. An empty result means the value can be written.
    const bool control = std::any_of(value.begin(), value.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (!control)
        return std::nullopt;
    return QStringLiteral("\"%1\" holds a line break or another control character, which a systemd unit cannot hold.")
        .arg(value);
}
}  // namespace Admin
