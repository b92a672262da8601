#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Outcome PrivateFiles::makeFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (folder.isDir())
        return {};
    const QString absolute = folder.absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(absolute).absolutePath())
        || !QDir().mkdir(absolute, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The folder %1 cannot be made.").arg(absolute)};
    return {};
}

Outcome PrivateFiles::createFile(const QString& path)
{
    if (const Outcome folder = makeFolder(QFileInfo(path).absolutePath()); !folder.ok())
        return folder;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The file %1 cannot be made: %2").arg(path, file.errorString())};
    return {};
}
