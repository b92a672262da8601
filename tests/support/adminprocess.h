#pragma once

// kelmora-admin started as a person or a script starts it, for the tests of
// its commands: the program beside the test programs' folder, its exit
// status and what it printed.


#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

struct AdminRun {
    int exitCode = -1;
    QString output;  // standard output and standard error, as a terminal shows them

    QStringList lines() const { return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline QString adminProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kelmora-admin"));
}

// Runs kelmora-admin with the arguments in the environment (the test's own
// data source and settings by default), the input on its standard input.
inline AdminRun runAdmin(const QStringList& arguments,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                         const QByteArray& input = {}, const std::function<void()>& inChild = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(adminProgram(), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(300000))
        qWarning("kelmora-admin %s did not finish", qPrintable(arguments.join(QLatin1Char(' '))));
    return AdminRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                    QString::fromUtf8(process.readAllStandardOutput())};
}

// A computer of its own for a set-up: a home with empty XDG folders, ODBC
// files in the folder and a copy of the test's driver list, no settings
// file named, no first password given.
inline QProcessEnvironment privateComputer(const QTemporaryDir& folder, const QString& driverList)
{
    QDir(folder.path()).mkpath(QStringLiteral("system"));
    QFile::copy(driverList, folder.filePath(QStringLiteral("system/odbcinst.ini")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"KELMORA_CONFIG", "KELMORA_INITIAL_PASSWORD", "KELMORA_DB_PASSWORD", "ODBCINSTINI"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("ODBCINI"), folder.filePath(QStringLiteral("odbc.ini")));
    environment.insert(QStringLiteral("ODBCSYSINI"), folder.filePath(QStringLiteral("system")));
    return environment;
}
