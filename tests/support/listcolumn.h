#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QTreeView>

// One column of a list as shown, top to bottom, found by its caption.
inline QStringList columnIn(QTreeView* view, const QString& caption)
{
    QAbstractItemModel* model = view->model();
    int column = -1;
    for (int i = 0; i < model->columnCount(); ++i) {
        if (model->headerData(i, Qt::Horizontal).toString() == caption)
            column = i;
    }
    if (column < 0)
        qFatal("no column %s", qPrintable(caption));
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}
