#include "pdffile.h"

#include "errornumbers.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cstdio>

Outcome PdfFile::write(const QString& path, const QString& title, const QPageLayout& layout, const Painter& paint)
{
    const DataError failed{ReportError::PrintFailed, QStringLiteral("The file \"%1\" cannot be written.").arg(path)};
    // The pages go into a file of the owner's only beside the target, which
    // takes the target's name once it is complete: nobody else can read it
    // at any moment, and a failure leaves an existing file as it was.
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open() || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed;
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kelmora DB"));
        writer.setPageLayout(layout);
        QPainter painter;
        if (!painter.begin(&writer))
            return failed;
        const bool painted = paint(painter, writer);
        if (!painter.end() || !painted)
            return failed;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failed;
    file.close();
    // rename() replaces the target in one step, which QFile::rename does not.
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return failed;
    file.setAutoRemove(false);
    return {};
}

QString PdfFile::unusedName(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(fileName)))
        return fileName;
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : u'.' + name.suffix();
    for (int number = 2;; ++number) {
        const QString numbered = QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(suffix);
        if (!QFileInfo::exists(dir.filePath(numbered)))
            return numbered;
    }
}
