/*
 * Installs, prints or removes a systemd user timer that makes the nightly backup. All input is
 * checked first; then BackupTimer supplies the texts of the two units, writeUnit stores them, and
 * systemctl reloads and starts the timer. Removal goes the other way: the timer is stopped before
 * its files are deleted, and systemd reads its units again afterwards. The limits on --keep and on
 * the folder are checked by the same functions as in the backup command.
 */
#include "schedulebackupcommand.h"

#include "admincommand.h"
#include "adminoutput.h"
#include "backuptimer.h"
#include "datedbackups.h"
#include "folderbackupcommand.h"
#include "errornumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>

namespace Admin {
namespace {
const QString DefaultTime = QStringLiteral("21:30");

int usageError(const QString& reason)
{
    return refuseUsage(reason, "kelmora-admin schedule-backup --to FOLDER --keep N [--at HH:MM] [--print], or "
                               "kelmora-admin schedule-backup --remove");
}

// The text in said is what systemctl printed, or the reason it could not be started; callers show
// it when ok is false.
struct SystemctlRun {
    bool ok = false;
    QString said;
};

// Works on the user's own systemd, so no administrator's rights are needed. Standard error is
// merged into the output, since that is where systemctl gives its reasons.
SystemctlRun systemctl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForStarted())
        return {false, QStringLiteral("systemctl cannot be started")};
    // Waits without a limit; the default would give up after 30 seconds and leave the result
    // unknown.
    process.waitForFinished(-1);
    // A crash can leave an exit code that means nothing, so a normal exit is asked for as well as
    // code 0.
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromLocal8Bit(process.readAll()).trimmed()};
}

// The text goes to a temporary file that replaces the unit on commit. A failed write therefore
// leaves an earlier unit whole, and systemd does not meet one cut short.
Outcome writeUnit(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString())};
    return {};
}

int removeTimer()
{
    const QDir folder(BackupTimer::unitFolder());
    const QStringList units = {QLatin1String(BackupTimer::TimerName), QLatin1String(BackupTimer::ServiceName)};
    // One unit of the two is enough to go on, so a removal that stopped halfway can be finished by
    // running it again.
    const bool scheduled = std::any_of(units.begin(), units.end(), [&](const QString& unit) { return folder.exists(unit); });
    if (!scheduled) {
        out() << "No nightly backup is scheduled (" << folder.absolutePath() << " holds no " << BackupTimer::TimerName
              << ")." << Qt::endl;
        return Success;
    }
    // Done while the files are still there, because systemctl needs the unit to disable it. A
    // failure is kept for the message below and does not stop the removal.
    const SystemctlRun stopped = systemctl({QStringLiteral("disable"), QStringLiteral("--now"), QLatin1String(BackupTimer::TimerName)});
    for (const QString& unit : units) {
        if (folder.exists(unit) && !QFile::remove(folder.absoluteFilePath(unit)))
            return fail(QStringLiteral("%1 cannot be removed.").arg(folder.absoluteFilePath(unit)));
        out() << "Removed " << folder.absoluteFilePath(unit) << "." << Qt::endl;
    }
    // Makes systemd forget the deleted units; its result is not looked at, since the files are
    // gone either way.
    systemctl({QStringLiteral("daemon-reload")});
    if (!stopped.ok)
        out() << "systemctl --user could not stop the timer (" << stopped.said
              << "); it no longer starts once the user's systemd reads its units again." << Qt::endl;
    out() << "The nightly backup is no longer scheduled; the backups made are kept." << Qt::endl;
    return Success;
}
}  // namespace

int scheduleBackup(const CommandLine& line)
{
    if (line.isSet("remove")) {
        if (line.isSet("to") || line.isSet("keep") || line.isSet("at") || line.isSet("print"))
            return usageError(QStringLiteral("--remove takes nothing else."));
        return removeTimer();
    }
    if (!line.isSet("to") || !line.isSet("keep"))
        return usageError(QStringLiteral("schedule-backup needs --to FOLDER and --keep N."));
    // Checked now, because a number the backup command refuses would otherwise show itself only at
    // night, when nobody is watching.
    const std::optional<int> kept = keptBackups(line.value("keep"));
    if (!kept)
        return usageError(keepRefusal(line.value("keep")));
    const int keep = *kept;
    const QString atText = line.isSet("at") ? line.value("at") : DefaultTime;
    // Hours run from 00 to 23: 21:30 is taken, 24:00 gives an invalid time and is refused.
    const QTime at = QTime::fromString(atText, QStringLiteral("HH:mm"));
    if (!at.isValid())
        return usageError(QStringLiteral("--at takes a time of day as HH:MM (21:30), not \"%1\".").arg(atText));
    if (const std::optional<DataError> refused = DatedBackups::refusedFolder(line.value("to")))
        return fail(QStringLiteral("no backup was scheduled: %1").arg(refused->description));
    // The timer does not run in the directory this command was started from, so a relative folder
    // would lead elsewhere.
    const QString folder = QFileInfo(line.value("to")).absoluteFilePath();
    const QString program = QCoreApplication::applicationFilePath();
    // Both values are written into the unit's text, so one that it cannot hold is refused before
    // any file is made.
    for (const QString& value : {folder, program}) {
        if (const std::optional<QString> refused = BackupTimer::unwritable(value))
            return fail(QStringLiteral("no backup was scheduled: %1").arg(*refused));
    }
    const BackupTimer timer(program, folder, keep, at);
    const QDir units(BackupTimer::unitFolder());
    const QString servicePath = units.absoluteFilePath(QLatin1String(BackupTimer::ServiceName));
    const QString timerPath = units.absoluteFilePath(QLatin1String(BackupTimer::TimerName));
    // Stands after the checks but before the first write, so what is printed is what would be
    // installed, and nothing on the computer changes.
    if (line.isSet("print")) {
        out() << "# " << servicePath << Qt::endl << timer.serviceText() << Qt::endl
              << "# " << timerPath << Qt::endl << timer.timerText();
        return Success;
    }
    if (!QDir().mkpath(units.absolutePath()))
        return fail(QStringLiteral("no backup was scheduled: the folder %1 cannot be made.").arg(units.absolutePath()));
    // The service is written before the timer that starts it; if the second write fails, no new
    // timer is left without its service.
    for (const auto& [path, text] : {std::pair{servicePath, timer.serviceText()}, std::pair{timerPath, timer.timerText()}}) {
        if (const Outcome written = writeUnit(path, text); !written.ok())
            return fail(QStringLiteral("no backup was scheduled: %1").arg(written.error().description));
        out() << "Wrote " << path << "." << Qt::endl;
    }
    // systemd must read the new files before it can enable them. When the reload fails, enabling
    // is not tried and the reload's own message is reported.
    const SystemctlRun reloaded = systemctl({QStringLiteral("daemon-reload")});
    const SystemctlRun enabled =
        reloaded.ok ? systemctl({QStringLiteral("enable"), QStringLiteral("--now"), QLatin1String(BackupTimer::TimerName)})
                    : reloaded;
    // The units stay in place after this failure, so the commands in the message are enough to
    // finish the job.
    if (!enabled.ok)
        return fail(QStringLiteral("the units are written, but systemctl --user could not start the timer (%1). In "
                                   "the user's desktop session run: systemctl --user daemon-reload && systemctl --user "
                                   "enable --now %2")
                        .arg(enabled.said, QLatin1String(BackupTimer::TimerName)));
    out() << "The shop is backed up every night at " << at.toString(QStringLiteral("HH:mm")) << " into " << folder
          << ", which keeps the newest " << counted(keep, "backup", "backups") << "." << Qt::endl
          << "The last run's result: journalctl --user -u " << BackupTimer::ServiceName << Qt::endl;
    return Success;
}
}  // namespace Admin
