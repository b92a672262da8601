#pragma once

#include "activelabel.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

// Reads and works a record screen or one of its dialogs the way the operator
// does: boxes by name, label buttons and command buttons clicked with the
// mouse.
class RecordScreenProbe {
public:
    explicit RecordScreenProbe(QWidget* screen = nullptr) : m_screen(screen) {}
    void setScreen(QWidget* screen) { m_screen = screen; }

    QLineEdit* box(const QString& name) const
    {
        auto* found = m_screen->findChild<QLineEdit*>(name);
        if (!found)
            qFatal("no box %s", qPrintable(name));
        return found;
    }
    QString text(const QString& name) const { return box(name)->text(); }
    void type(const QString& name, const QString& text) const { box(name)->setText(text); }
    QString recordNumber() const { return text(QStringLiteral("txtRecordNo")); }
    QString status() const { return m_screen->findChild<QLabel*>(QStringLiteral("lblSearchStatus"))->text(); }

    void click(const char* name) const
    {
        if (auto* label = m_screen->findChild<ActiveLabel*>(QLatin1String(name))) {
            QTest::mouseClick(label, Qt::LeftButton);
            return;
        }
        auto* button = m_screen->findChild<QPushButton*>(QLatin1String(name));
        if (!button)
            qFatal("no button %s", name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // In a search dialog: picks the option, types the value, presses OK.
    static void search(QDialog& dialog, const QString& option, const QString& typed)
    {
        dialog.findChild<QRadioButton*>(option)->click();
        dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"))->setText(typed);
        dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    }

private:
    QWidget* m_screen;
};
