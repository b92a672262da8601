#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace Admin {
// The systemd user timer and service that run kelmora-admin backup --to
// every night: their names, where systemd looks for a user's units, and
// their text.
class BackupTimer {
public:
    static constexpr const char* ServiceName = "kelmora-backup.service";
    static constexpr const char* TimerName = "kelmora-backup.timer";
    // The environment the backup reads its settings and data source by,
    // passed on when set where the timer is scheduled.
    static const QStringList& passedVariables();

    // adminProgram: kelmora-admin's own path, where it is installed.
    BackupTimer(QString adminProgram, QString folder, int keep, QTime at);

    QString serviceText() const;
    QString timerText() const;

    // ~/.config/systemd/user ($XDG_CONFIG_HOME/systemd/user).
    static QString unitFolder();
    // Why a value cannot stand in a unit file: a line break or another
    // control character, which no quoting keeps.
    static std::optional<QString> unwritable(const QString& value);

private:
    QString m_adminProgram;
    QString m_folder;
    int m_keep;
    QTime m_at;
};
}  // namespace Admin
