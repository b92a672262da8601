/*
 * Compares the schema version recorded in the database with the one this program knows and, when
 * it is older, runs the admin program's upgrade command as a child process. The operator is shown
 * that program's own output, whether it succeeded or failed, and the caller carries on in both
 * cases.
 */
#include "startupupgrade.h"

#include "connection.h"
#include "errornumbers.h"
#include "messageseam.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>

StartupUpgrade::StartupUpgrade()
    : StartupUpgrade(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("kelmora-admin")))
{
}

StartupUpgrade::StartupUpgrade(QString adminProgram) : m_adminProgram(std::move(adminProgram)) {}

// False also when the database cannot be opened, the version cannot be read or none is recorded.
// An equal or higher version is not due either.
bool StartupUpgrade::isDue()
{
    Connection connection;
    if (!connection.open(AppSettings::connection()).ok())
        return false;
    const Result<std::optional<int>> version = SchemaVersion::recorded(connection);
    return version.ok() && version.value() && *version.value() < SchemaSteps::Latest;
}

void StartupUpgrade::run(QWidget* parent) const
{
    if (!isDue())
        return;
    QProcess upgrade;
    // Error output is merged in, so that the message below can show it too.
    upgrade.setProcessChannelMode(QProcess::MergedChannels);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    upgrade.start(m_adminProgram, {QStringLiteral("upgrade")});
    // Waits without a time limit, since an upgrade may take long; a program that fails to start
    // skips the second wait.
    const bool finished = upgrade.waitForStarted() && upgrade.waitForFinished(-1);
    QGuiApplication::restoreOverrideCursor();
    const QString said = QString::fromLocal8Bit(upgrade.readAll()).trimmed().replace(QStringLiteral("kelmora-admin: "), QString());
    if (finished && upgrade.exitStatus() == QProcess::NormalExit && upgrade.exitCode() == 0) {
        MessageSeam::show(parent,
                          QStringLiteral("This program keeps more in the shop's database than the one before it, so "
                                         "the database was brought up to date.\n\n")
                              + said,
                          MessageSeam::Buttons::Ok, MessageSeam::Icon::Information);
        return;
    }
    // The program's output is quoted only if it ran to an end; otherwise its path is named.
    MessageSeam::showError(parent,
                           DataError{ErrorNumber::DatabaseFailure,
                                     QStringLiteral("The shop's database could not be brought up to date, and the "
                                                    "program goes on with it as it was. %1\nRun kelmora-admin upgrade "
                                                    "on a terminal to see why.")
                                         .arg(finished ? said : QStringLiteral("%1 did not run.").arg(m_adminProgram))});
}
