#pragma once

#include "dataerror.h"

#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// Every PDF the program writes, whichever way the operator asked for it
// (Save as PDF, the print dialog's printing to a file, the graph): the file
// is its owner's only from its first byte, and an existing file of that
// name is replaced only by a complete one.
class PdfFile {
public:
    // Paints the pages on a PDF writer of the layout given; paint returns
    // false when a page could not be begun.
    using Painter = std::function<bool(QPainter& painter, QPagedPaintDevice& pages)>;

    static Outcome write(const QString& path, const QString& title, const QPageLayout& layout, const Painter& paint);

    // The name a new file is proposed under in the folder: fileName
    // ("Employees 2027-01-03.pdf") when no file has it, else the first of
    // "Employees 2027-01-03 (2).pdf", "(3)", ... that none has.
    static QString unusedName(const QString& folder, const QString& fileName);
};
